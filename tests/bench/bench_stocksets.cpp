// Times of the stock-set operations on large sets, each beside the
// equivalent set-based SQL run directly on the same data.
// Run by hand: bench_stocksets

#include "app/ravelhelper.h"
#include "bench/benchcommon.h"
#include "common/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

namespace {

using Bench::epcOf;
using Bench::exec;

constexpr int kItems = 10000;

// Products 1..10000, one tagged item each (EPC i), locations 1 and 2 with
// stock sets 1 and 2, a stock check whose confirmed set is 3.
void fixture()
{
    // One transaction for all 30,000 prepared inserts, so that they share a single commit.
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery p, t, i;
    p.prepare("INSERT INTO products (product_id, title) VALUES (?, ?)");
    t.prepare("INSERT INTO transponders (transponder_id, epc) VALUES (?, ?)");
    i.prepare("INSERT INTO productinstances (productinstance_id, product_id, transponder_id) VALUES (?, ?, ?)");
    for (int n = 1; n <= kItems; ++n) {
        p.addBindValue(n);
        p.addBindValue(QStringLiteral("Product %1").arg(n));
        p.exec();
        t.addBindValue(n);
        t.addBindValue(epcOf(n));
        t.exec();
        // Product, transponder and item share the number n, which gives every product exactly one
        // item; the totals expected in the reports rest on this.
        i.addBindValue(n);
        i.addBindValue(n);
        i.addBindValue(n);
        i.exec();
    }
    exec("INSERT INTO quantities (quantity_id, owner) VALUES (1, 'location'), (2, 'location'), (3, 'scconfirmed')");
    exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'A', 1), (2, 'B', 2)");
    // The check belongs to location 2, whose stock set is 2, and names set 3 as confirmed: the
    // pair that benchMatch brings into line.
    exec("INSERT INTO stockinventory (stockinventory_id, location_id, confirmedquantity_id) VALUES (1, 2, 3)");
    db.commit();
}

// Empties stock and history but keeps products, items and locations. It runs before the helper and
// again before the direct SQL, so that both start from the same state and neither finds the
// other's rows.
void clearSets()
{
    exec("DELETE FROM quantityproducts");
    exec("DELETE FROM quantitytags");
    exec("DELETE FROM locationhistory");
    exec("DELETE FROM locationhistoryproducts");
}

QStringList allEpcs()
{
    QStringList out;
    for (int n = 1; n <= kItems; ++n)
        out << epcOf(n);
    return out;
}

// Quotes values for an SQL IN list: A1 and B2 become 'A1', 'B2'. The values must hold no single
// quote, and an empty list yields one empty string, not an empty list.
QString inList(const QStringList &epcs)
{
    return QLatin1Char('\'') + epcs.join(QStringLiteral("', '")) + QLatin1Char('\'');
}

void report(const char *what, qint64 opMs, qint64 sqlMs, bool ok)
{
    std::printf("%-58s %8lld ms   direct SQL %8lld ms   %s\n", what, static_cast<long long>(opMs),
                static_cast<long long>(sqlMs), ok ? "ok" : "FAILED");
}

void benchIncrease()
{
    const QStringList epcs = allEpcs();
    clearSets();
    QElapsedTimer timer;
    timer.start();
    const bool ok = RavelHelper::increaseStockByTags(1, epcs);
    const qint64 opMs = timer.elapsed();

    clearSets();
    // The shared tail of the statements below: items in the list whose transponder and item both
    // have status 0. Two of them cut it at " WHERE" to slip a LEFT JOIN in before the filter, so
    // that text must occur once and keep its leading space. The long EPC list is put in before the
    // timer restarts.
    const QString live = QStringLiteral("FROM transponders AS t JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id "
                                        "WHERE t.epc IN (%1) AND t.status=0 AND pi.status=0").arg(inList(epcs));
    timer.restart();
    QSqlDatabase::database().transaction();
    exec("INSERT INTO locationhistory (location_id, old_quantity, new_quantity, variance, cause) SELECT 1, 0, COUNT(*), COUNT(*), 5 " + live);
    // The LEFT JOIN finds the row the set already has for a product. Its id goes into the insert,
    // so the conflict replaces that row, and its total is added to the count. Without such a row
    // the id is NULL and the total starts from 0: here every product gets 0 + 1 = 1.
    exec("INSERT OR REPLACE INTO quantityproducts (quantityproduct_id, quantity_id, product_id, tagged, untagged, total) "
         "SELECT o.quantityproduct_id, 1, pi.product_id, 0, IFNULL(o.total,0)+COUNT(*), IFNULL(o.total,0)+COUNT(*) " + live.left(live.indexOf(" WHERE")) +
         " LEFT JOIN quantityproducts AS o ON o.quantity_id=1 AND o.product_id=pi.product_id" + live.mid(live.indexOf(" WHERE")) +
         " GROUP BY pi.product_id");
    exec("INSERT INTO locationhistoryproducts (locationhistory_id, product_id, old_quantity, new_quantity, variance) "
         "SELECT last_insert_rowid(), pi.product_id, 0, COUNT(*), COUNT(*) " + live + " GROUP BY pi.product_id");
    // Works by the same joined id as the products above: an item already in the set keeps its row
    // and returns to status 0, a new one gets a row of its own.
    exec("INSERT OR REPLACE INTO quantitytags (quantitytag_id, quantity_id, productinstance_id, status) "
         "SELECT o.quantitytag_id, 1, pi.productinstance_id, 0 " + live.left(live.indexOf(" WHERE")) +
         " LEFT JOIN quantitytags AS o ON o.quantity_id=1 AND o.productinstance_id=pi.productinstance_id" + live.mid(live.indexOf(" WHERE")));
    QSqlDatabase::database().commit();
    report("increaseStockByTags, 10,000 EPCs", opMs, timer.elapsed(), ok && RavelHelper::getTagsTotal(1) == kItems);
}

// Called anew before each side, because a side that found set 2 already at set 3's figures would
// have no differences left to write.
void fillMatchSets()
{
    clearSets();
    // Source (confirmed set 3): every product at 2 with its tag; recipient
    // (location 2's set 2): every product at 1, half of them tagged.
    exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) SELECT 3, product_id, 1, 1, 2 FROM products");
    exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) SELECT 2, product_id, 0, 1, 1 FROM products");
    exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) SELECT 3, productinstance_id, 0 FROM productinstances");
    // Even item ids only, 5,000 of 10,000, so the match has to update one half of the tags and
    // insert the other.
    exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) SELECT 2, productinstance_id, 0 FROM productinstances WHERE productinstance_id % 2 = 0");
}

void benchMatch()
{
    fillMatchSets();
    QElapsedTimer timer;
    timer.start();
    const bool ok = RavelHelper::matchQuantity(3, 2, true);
    const qint64 opMs = timer.elapsed();

    fillMatchSets();
    timer.restart();
    QSqlDatabase::database().transaction();
    // The figures are worked out by hand from fillMatchSets: the recipient holds 10,000 products
    // at 1, the source the same products at 2, a variance of 10,000. They must be changed along
    // with kItems or those quantities.
    exec("INSERT INTO locationhistory (location_id, old_quantity, new_quantity, variance, cause, cause_id) VALUES (2, 10000, 20000, 10000, 2, 1)");
    exec("INSERT INTO locationhistoryproducts (locationhistory_id, product_id, old_quantity, new_quantity, variance) "
         "SELECT last_insert_rowid(), s.product_id, r.total, s.total, s.total-r.total FROM quantityproducts AS s "
         "JOIN quantityproducts AS r ON r.quantity_id=2 AND r.product_id=s.product_id WHERE s.quantity_id=3 AND s.total!=r.total");
    // Changes existing rows only; a product missing from set 2 would not be added. That is enough
    // here because both sets hold every product.
    exec("UPDATE quantityproducts SET tagged=s.tagged, untagged=s.untagged, total=s.total FROM "
         "(SELECT product_id, tagged, untagged, total FROM quantityproducts WHERE quantity_id=3) AS s "
         "WHERE quantityproducts.quantity_id=2 AND quantityproducts.product_id=s.product_id");
    // Reaches the 5,000 items present in both sets.
    exec("UPDATE quantitytags SET status=s.status FROM (SELECT productinstance_id, status FROM quantitytags WHERE quantity_id=3) AS s "
         "WHERE quantitytags.quantity_id=2 AND quantitytags.productinstance_id=s.productinstance_id");
    // NOT EXISTS picks the 5,000 odd-numbered items that set 2 lacks, bringing it to 10,000 tags
    // without doubling those just updated.
    exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) SELECT 2, s.productinstance_id, s.status FROM quantitytags AS s "
         "WHERE s.quantity_id=3 AND NOT EXISTS (SELECT 1 FROM quantitytags AS r WHERE r.quantity_id=2 AND r.productinstance_id=s.productinstance_id)");
    QSqlDatabase::database().commit();
    report("matchQuantity with history, two 10,000-product sets", opMs, timer.elapsed(),
           ok && RavelHelper::getQuantityTotal(2) == 2 * kItems && RavelHelper::getTagsTotal(2) == kItems);
}

void benchUpdate()
{
    // 1,000 products at 10 each make the 10,000 expected as the quantity total at the end.
    QMap<int, int> products;
    for (int n = 1; n <= 1000; ++n)
        products.insert(n, 10);
    const QStringList epcs = allEpcs();
    clearSets();
    // Products 1 to 500 start at 3, so the update meets both cases: 500 rows to overwrite and 500
    // to create. A result of 13 instead of 10 would mean adding where replacing is wanted.
    exec("INSERT INTO quantityproducts (quantity_id, product_id, total, untagged) SELECT 1, product_id, 3, 3 FROM products WHERE product_id <= 500");
    QElapsedTimer timer;
    timer.start();
    const bool ok = RavelHelper::updateQuantity(1, products, epcs);
    const qint64 opMs = timer.elapsed();

    clearSets();
    exec("INSERT INTO quantityproducts (quantity_id, product_id, total, untagged) SELECT 1, product_id, 3, 3 FROM products WHERE product_id <= 500");
    // Passes the map to SQL as one JSON text, [[1,10],[2,10],...,[1000,10]], built before the
    // timer restarts. chop(1) drops the last comma, so the map must not be empty or the opening
    // bracket would go instead.
    QString json = QStringLiteral("[");
    for (auto it = products.constBegin(); it != products.constEnd(); ++it)
        json += QStringLiteral("[%1,%2],").arg(it.key()).arg(it.value());
    json.chop(1);
    json += QLatin1Char(']');
    timer.restart();
    QSqlDatabase::database().transaction();
    // Zeroing comes first, so products absent from the new list end at 0; after the insert below
    // it would wipe the new figures.
    exec("UPDATE quantityproducts SET tagged=0, untagged=0, total=0 WHERE quantity_id=1");
    // Marks the set's earlier tags before the listed ones are written back with status 0. After
    // clearSets the set has no tags, so in this run it matches no row.
    exec("UPDATE quantitytags SET status=1 WHERE quantity_id=1");
    // json_each returns one row per pair, with ->>0 the product and ->>1 the quantity: [1,10]
    // gives product 1 a total of 10, all untagged. The old total of 3 is not read, so it is
    // replaced and not added to.
    exec("INSERT OR REPLACE INTO quantityproducts (quantityproduct_id, quantity_id, product_id, tagged, untagged, total) "
         "SELECT o.quantityproduct_id, 1, j.value->>0, 0, j.value->>1, j.value->>1 FROM json_each('" + json + "') AS j "
         "LEFT JOIN quantityproducts AS o ON o.quantity_id=1 AND o.product_id=j.value->>0");
    // Grouping by EPC keeps one row for each tag, even if several items shared a transponder. Only
    // the transponder's status is tested here, whereas benchIncrease tests the item's too.
    exec("INSERT OR REPLACE INTO quantitytags (quantitytag_id, quantity_id, productinstance_id, status) "
         "SELECT o.quantitytag_id, 1, pi.productinstance_id, 0 FROM transponders AS t JOIN productinstances AS pi "
         "ON pi.transponder_id=t.transponder_id LEFT JOIN quantitytags AS o ON o.quantity_id=1 AND o.productinstance_id=pi.productinstance_id "
         "WHERE t.epc IN (" + inList(epcs) + ") AND t.status=0 GROUP BY t.epc");
    QSqlDatabase::database().commit();
    report("updateQuantity, 1,000 products and 10,000 EPCs", opMs, timer.elapsed(),
           ok && RavelHelper::getQuantityTotal(1) == 10000 && RavelHelper::getTagsTotal(1) == kItems);
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication app(argc, argv);
    Bench::quietLog();
    if (!Bench::createDatabase())
        return 1;
    Bench::setStoredUser(1);
    fixture();
    // The three parts share only the fixture; each clears and fills the stock sets for itself, so
    // they can be reordered or run singly.
    benchIncrease();
    benchMatch();
    benchUpdate();
    return 0;
}
