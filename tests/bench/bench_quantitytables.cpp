// Times of the location quantities table and the stock transfer cart on a
// store-sized catalogue: 100,000 products with two price groups and a
// custom field, sets of 20,000 products, statistics gathered (ANALYZE) as
// the program does. Each table's load is timed together with its first
// painted frame (every role of the first 50 shown rows through data()),
// beside the bare read of the same set.
// Run by hand: bench_quantitytables [load|removestock|cart] (one part only)

#include "app/appsettings.h"
#include "app/core/clientindexes.h"
#include "bench/benchcommon.h"
#include "common/testenv.h"
#include "models/movements/stocktransfercart.h"
#include "models/stock/locationsquantitiestablemodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <memory>
#include <cstdio>

namespace {

using Bench::epcOf;
using Bench::exec;
using Bench::number;

// Builds one database and runs up to three parts on it: loading a location's quantities, finding
// where a list of EPCs is held, and filling a transfer cart. Each part times a model with
// Bench::medianMs, times plain SQL for the same products as a baseline, and hands both to line()
// with a check of the results. The checks rely on the way fixture() spreads products over the sets
// by their number modulo 5, so a change there has to be carried into the expected counts and ids.
// The models write their results into variables outside the timed functions, where the checks read
// them after the last run.
constexpr int kProducts = 100000;
// Follows from the fixture rather than steering it: sets 1 and 2 each take one product in five,
// and 100,000 / 5 = 20,000. It has to change together with kProducts or the modulo.
constexpr int kSetProducts = 20000;
constexpr int kFrameRows = 50;

// Every product n has one tagged item (item n, EPC epcOf(n)). Location 1
// ("Shop", set 1) holds the products n % 5 == 1 with 3 each and their tags,
// location 2 ("Store", set 2) the products n % 5 == 2 likewise, location 3
// (set 3) counts every product without tags.
bool fixture()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    exec("INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'GBP')");
    exec("INSERT INTO users (user_id, name) VALUES (1, 'Ann'), (2, 'Bob'), (3, 'Cy'), (7, 'Dee')");
    exec("INSERT INTO productpricegroups (productpricegroup_id, title, currency_code) VALUES (1, 'Retail', 'GBP'), "
         "(2, 'Trade', 'EUR')");
    exec("INSERT INTO productfields (productfield_id, title) VALUES (1, 'Shape')");
    exec("INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value) VALUES (1, 1, 'Round'), "
         "(2, 1, 'Oval'), (3, 1, 'Square')");
    QSqlQuery c, b, m;
    c.prepare("INSERT INTO categories (category_id, title) VALUES (?, ?)");
    b.prepare("INSERT INTO brands (brand_id, title) VALUES (?, ?)");
    m.prepare("INSERT INTO manufacturers (manufacturer_id, title) VALUES (?, ?)");
    for (int n = 1; n <= 200; ++n) {
        c.addBindValue(n);
        c.addBindValue(QStringLiteral("Category %1").arg(n));
        c.exec();
        b.addBindValue(n);
        b.addBindValue(QStringLiteral("Brand %1").arg(n));
        b.exec();
        m.addBindValue(n);
        m.addBindValue(QStringLiteral("Maker %1").arg(n));
        m.exec();
    }
    QSqlQuery p, pr, f, t, i;
    p.prepare("INSERT INTO products (product_id, title, description, sku, gtin, manufacturer_partno, brand_id, "
              "category_id, manufacturer_id, colour1, colour2, price, image, created, createdby, modified, modifiedby) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '2024-01-01 00:00:00', ?, '2024-02-01 00:00:00', ?)");
    pr.prepare("INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (?, ?, ?)");
    f.prepare("INSERT INTO productfieldproducts (product_id, productfieldvalue_id) VALUES (?, ?)");
    t.prepare("INSERT INTO transponders (transponder_id, epc) VALUES (?, ?)");
    i.prepare("INSERT INTO productinstances (productinstance_id, product_id, transponder_id) VALUES (?, ?, ?)");
    for (int n = 1; n <= kProducts; ++n) {
        p.addBindValue(n);
        p.addBindValue(QStringLiteral("Product %1").arg(n));
        p.addBindValue(QStringLiteral("Frame number %1 of the range").arg(n));
        p.addBindValue(QStringLiteral("SKU-%1").arg(n));
        p.addBindValue(5000000000000LL + n);
        p.addBindValue(QStringLiteral("MP-%1").arg(n));
        // The remainders plus 1 stay within the 200 rows made above for each table. The three
        // different divisors keep brand, category and maker from moving in step: product 200 gets
        // brand 1, category 2 and maker 4.
        p.addBindValue(n % 200 + 1);
        p.addBindValue(n % 199 + 1);
        p.addBindValue(n % 197 + 1);
        p.addBindValue(n % 2 ? "black" : "red");
        p.addBindValue(n % 3 ? "gold" : "silver");
        p.addBindValue(n % 100 + 0.5);
        p.addBindValue(QStringLiteral("img/%1.jpg").arg(n));
        p.addBindValue(n % 3 + 1);
        p.addBindValue(n % 4 + 1);
        p.exec();
        for (int g = 1; g <= 2; ++g) {
            pr.addBindValue(n);
            pr.addBindValue(g);
            // Prices differ by group and by product: product 7 costs 17 in group 1 and 27 in group
            // 2.
            pr.addBindValue(10.0 * g + n % 10);
            pr.exec();
        }
        f.addBindValue(n);
        f.addBindValue(n % 3 + 1);
        f.exec();
        t.addBindValue(n);
        t.addBindValue(epcOf(n));
        t.exec();
        // Instance, product and transponder share the number n, so epcOf(n) leads straight to
        // product n. The EPC lists in main() depend on this.
        i.addBindValue(n);
        i.addBindValue(n);
        i.addBindValue(n);
        i.exec();
    }
    exec("INSERT INTO quantities (quantity_id, owner) VALUES (1, 'location'), (2, 'location'), (3, 'location')");
    exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Shop', 1), (2, 'Store', 2), "
         "(3, 'Warehouse', 3)");
    // (product_id - 1) % 5 is 0 for set 1 and 1 for set 2, and other remainders are left out:
    // product 6 goes to set 1, product 7 to set 2, product 8 to neither.
    exec("INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) "
         "SELECT 1 + (product_id - 1) % 5, product_id, 1, 2, 3 FROM products WHERE (product_id - 1) % 5 < 2");
    // Uses the same expression as the counts above, so each counted product has exactly the one
    // tag that its tagged = 1 states.
    exec("INSERT INTO quantitytags (quantity_id, productinstance_id, status) "
         "SELECT 1 + (product_id - 1) % 5, productinstance_id, 0 FROM productinstances WHERE (product_id - 1) % 5 < 2");
    exec("INSERT INTO quantityproducts (quantity_id, product_id, untagged, total) SELECT 3, product_id, 4, 4 FROM products");
    return db.commit();
}

// Prints one result. A bareMs of 0 means there is no baseline: the bare time and the ratio are
// left out, which also avoids dividing by zero.
void line(const char *what, double ms, double bareMs, bool ok)
{
    if (bareMs > 0)
        std::printf("%-62s %9.2f ms   bare %7.2f ms   ratio %6.1f   %s\n", what, ms, bareMs, ms / bareMs,
                    ok ? "ok" : "WRONG RESULT");
    else
        std::printf("%-62s %9.2f ms   %s\n", what, ms, ok ? "ok" : "WRONG RESULT");
    // Shows the line at once, even if the output goes to a pipe, while the next part is still
    // running.
    std::fflush(stdout);
}

// Joins the ids for an SQL IN list: 1, 6 and 11 become "1,6,11". An empty list gives an empty
// string.
QString idList(const QList<int> &ids)
{
    QStringList out;
    for (int id : ids)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication app(argc, argv);
    Bench::quietLog();
    if (!Bench::createDatabase())
        return 1;
    Bench::setStoredUser(7);
    AppSettings settings;
    settings.setUser_id(7);
    settings.setLocation_id(3);

    QElapsedTimer timer;
    timer.start();
    if (!fixture())
        return 1;
    // the program's own indexes after a clean copy, then its statistics
    ClientIndexes::create();
    exec("ANALYZE");
    std::printf("fixture: %d products, %d tagged items, sets of %d products (%lld ms), median of %d\n", kProducts,
                kProducts, kSetProducts, static_cast<long long>(timer.elapsed()), Bench::runs());

    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Without an argument every part runs. A name that matches no part runs none of them, though
    // the fixture has been built by then.
    auto runs = [&](const char *part) { return only.isEmpty() || only == QLatin1String(part); };

    // ---- LocationsQuantitiesTableModel::load of location 1's set ----
    if (runs("load")) {
        int bareRows = 0;
        const double bareMs = Bench::medianMs([&] { bareRows = Bench::bareSetRead(1); });
        int rows = 0, valid = 0;
        // The table is made inside the timed function, so each run loads into a new one and no run
        // profits from rows read by an earlier one.
        const double ms = Bench::medianMs([&] {
            LocationsQuantitiesTableModel m;
            m.load(1);
            rows = m.rowCount();
            valid = Bench::firstFrame(m, kFrameRows);
        });
        // The last condition asks for more than 50 * 20 = 1,000 counted values, over 20 per row on
        // average, so a table with the right number of rows but mostly empty cells is reported as
        // wrong.
        line("LocationsQuantitiesTableModel load + first frame", ms, bareMs,
             rows == kSetProducts && bareRows == kSetProducts && valid > kFrameRows * 20);

        // The first sort on a product column and the first search read the
        // product columns of every row.
        std::unique_ptr<LocationsQuantitiesTableModel> m;
        // The first function makes and loads a new table, the second sorts it, so each run meets a
        // table that has not been sorted before. The pointer lives outside both because the check
        // below reads the last table.
        const double sortMs = Bench::medianMs([&] {
            m.reset(new LocationsQuantitiesTableModel);
            m->load(1);
        }, [&] { m->setSortRole("title"); });
        // Expects the highest title first. Set 1 holds products 1, 6, 11 and so on up to 99996,
        // and "Product 99996" is the last of their titles both as text and by number.
        line("  then sorted by title", sortMs, bareMs,
             m->rowCount() == kSetProducts && m->getProduct_id(0) == 99996);
        int found = 0;
        const double searchMs = Bench::medianMs([&] {
            m.reset(new LocationsQuantitiesTableModel);
            m->load(1);
        }, [&] {
            // The search text is in lower case while the titles start with a capital. In set 1 the
            // titles that contain it, ignoring case, are those of products 1001, 10011 and 10016,
            // well inside the range of 1 to 99 that the check accepts.
            m->setSearch(QStringLiteral("product 1001"));
            found = m->rowCount();
        });
        line("  then searched (\"product 1001\")", searchMs, bareMs, found > 0 && found < 100);
    }

    // ---- LocationsQuantitiesTableModel::setRemovestockvalues ----
    // 20,000 EPCs: the items of products 1..50,000 held in the Shop or the Store.
    if (runs("removestock")) {
        QStringList epcs;
        for (int n = 1; n <= kProducts / 2; ++n)
            if ((n - 1) % 5 < 2)
                epcs << epcOf(n);
        int bareRows = 0;
        const double bareMs = Bench::medianMs([&] {
            bareRows = 0;
            QString list;
            // 28 characters per EPC are room for 24 digits, two quotes and the comma and space
            // between entries, so the string need not grow step by step. Building the list is part
            // of the bare time.
            list.reserve(epcs.size() * 28);
            for (const QString &epc : epcs)
                list += (list.isEmpty() ? QStringLiteral("'") : QStringLiteral(", '")) + epc + QLatin1Char('\'');
            QSqlQuery q;
            q.setForwardOnly(true);
            // Goes from EPC to tagged item to the set holding it to that set's location. Each
            // product has one tag in one set, so grouping by location and product gives one row
            // per EPC, 20,000 in all. Location 3 does not appear, as its set has no tags.
            q.exec(QStringLiteral("SELECT l.location_id, l.title, pi.product_id, COUNT(*) FROM transponders AS t "
                                  "JOIN productinstances AS pi ON pi.transponder_id=t.transponder_id JOIN quantitytags "
                                  "AS qt ON qt.productinstance_id=pi.productinstance_id JOIN locations AS l ON "
                                  "qt.quantity_id=l.quantity_id WHERE t.epc IN (%1) AND t.status=0 AND pi.status=0 AND "
                                  "l.status=0 GROUP BY l.location_id, pi.product_id ORDER BY l.location_id")
                       .arg(list));
            while (q.next())
                ++bareRows;
        });
        int rows = 0, valid = 0;
        const double ms = Bench::medianMs([&] {
            LocationsQuantitiesTableModel m;
            m.setRemovestockvalues(epcs);
            rows = m.rowCount();
            valid = Bench::firstFrame(m, kFrameRows);
        });
        line("LocationsQuantitiesTableModel removestockvalues + first frame", ms, bareMs,
             rows == kSetProducts && bareRows == kSetProducts && valid > kFrameRows * 20);
    }

    // ---- StockTransferCart: desired products, the pool shown ----
    if (runs("cart")) {
        QVariantList desired;
        QList<int> ids;
        // Takes products 1, 6, 11 and so on up to 99996, which are the 20,000 products of set 1.
        // ids repeats the same numbers for the bare query.
        for (int n = 1; n <= kProducts; n += 5) {
            desired << QVariantMap{{"product_id", n}, {"quantity", 2}};
            ids << n;
        }
        int bareRows = 0;
        const double bareMs = Bench::medianMs([&] {
            bareRows = 0;
            QSqlQuery q;
            q.setForwardOnly(true);
            q.exec(QStringLiteral("SELECT product_id FROM products WHERE status=0 AND product_id IN (%1)").arg(idList(ids)));
            while (q.next())
                ++bareRows;
        });
        int rows = 0, valid = 0;
        const double ms = Bench::medianMs([&] {
            StockTransferCart c;
            // Nothing is assigned to a location in this run, so the 20,000 rows expected below are
            // all unassigned products.
            c.setShowUnassigned(true);
            c.setDesiredproducts(desired);
            rows = c.rowCount();
            valid = Bench::firstFrame(c, kFrameRows);
        });
        line("StockTransferCart desiredproducts + first frame", ms, bareMs,
             rows == kSetProducts && bareRows == kSetProducts && valid > kFrameRows * 20);

        // Request All from one location: 2,000 of the products at once.
        QVariantList some = desired.mid(0, 2000);
        // This cart is not told to show unassigned products, and the check accordingly expects
        // 2,000 rows, just the assigned ones, with 20,000 - 2,000 = 18,000 left in
        // unassignedproducts().
        StockTransferCart c;
        c.setDesiredproducts(desired);
        // The full desired list is handed in again ahead of each setQuantities(), so every run
        // goes through the same two steps in the same order.
        const double assignMs = Bench::medianMs([&] { c.setDesiredproducts(desired); }, [&] { c.setQuantities(2, some); });
        line("  then setQuantities of 2,000 products for one location", assignMs, 0,
             c.rowCount() == 2000 && c.unassignedproducts().size() == kSetProducts - 2000);
        int found = 0;
        std::unique_ptr<StockTransferCart> fresh;
        // As with the table above, each run searches a newly filled cart. Its products are those
        // of set 1, so the same three titles match.
        const double searchMs = Bench::medianMs([&] {
            fresh.reset(new StockTransferCart);
            fresh->setShowUnassigned(true);
            fresh->setDesiredproducts(desired);
        }, [&] {
            fresh->setSearch(QStringLiteral("product 1001"));
            found = fresh->rowCount();
        });
        line("  then searched (\"product 1001\")", searchMs, bareMs, found > 0 && found < 100);
    }
    return 0;
}
