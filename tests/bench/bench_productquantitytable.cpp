// Times of the product quantity table on a large database: a tag batch of
// 5,000 new EPCs against 500,000 tagged items, the same batch again (which
// must not reach the database), and saving 2,000 rows with 20,000 EPCs.
// Run by hand: bench_productquantitytable

#include "app/appsettings.h"
#include "app/core/clientindexes.h"
#include "bench/benchcommon.h"
#include "common/testenv.h"
#include "models/stock/productquantitytablemodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

namespace {

using Bench::epcOf;
using Bench::exec;
using Bench::number;

constexpr int kItems = 500000;
constexpr int kPerProduct = 25;
constexpr int kProducts = kItems / kPerProduct; // 20,000

// 20,000 products with two price groups and a custom field, 500,000 tagged
// items (item i belongs to product (i-1)/25+1), location 1 holding every
// product in set 1.
bool fixture()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    exec("INSERT INTO client (client_id, recurringcurrency) VALUES (1, 'GBP')");
    exec("INSERT INTO productpricegroups (productpricegroup_id, title, currency_code) VALUES (1, 'Retail', 'GBP'), (2, 'Trade', 'EUR')");
    exec("INSERT INTO productfields (productfield_id, title) VALUES (1, 'Shape')");
    exec("INSERT INTO productfieldvalues (productfieldvalue_id, productfield_id, value) VALUES (1, 1, 'Round'), (2, 1, 'Oval')");
    QSqlQuery p, pr, f, t, i, qp;
    p.prepare("INSERT INTO products (product_id, title, sku, price) VALUES (?, ?, ?, ?)");
    pr.prepare("INSERT INTO productprices (product_id, productpricegroup_id, amount) VALUES (?, ?, ?)");
    f.prepare("INSERT INTO productfieldproducts (product_id, productfieldvalue_id) VALUES (?, ?)");
    qp.prepare("INSERT INTO quantityproducts (quantity_id, product_id, untagged, total) VALUES (1, ?, 5, 5)");
    for (int n = 1; n <= kProducts; ++n) {
        p.addBindValue(n);
        p.addBindValue(QStringLiteral("Product %1").arg(n));
        p.addBindValue(QStringLiteral("SKU-%1").arg(n));
        p.addBindValue(1.5);
        p.exec();
        for (int g = 1; g <= 2; ++g) {
            pr.addBindValue(n);
            pr.addBindValue(g);
            pr.addBindValue(10.0 * g);
            pr.exec();
        }
        f.addBindValue(n);
        f.addBindValue(1 + n % 2);
        f.exec();
        qp.addBindValue(n);
        qp.exec();
    }
    t.prepare("INSERT INTO transponders (transponder_id, epc) VALUES (?, ?)");
    i.prepare("INSERT INTO productinstances (productinstance_id, product_id, transponder_id) VALUES (?, ?, ?)");
    for (int n = 1; n <= kItems; ++n) {
        t.addBindValue(n);
        t.addBindValue(epcOf(n));
        t.exec();
        i.addBindValue(n);
        i.addBindValue((n - 1) / kPerProduct + 1);
        i.addBindValue(n);
        i.exec();
    }
    exec("INSERT INTO quantities (quantity_id, owner) VALUES (1, 'location')");
    exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'Shop', 1)");
    if (!db.commit())
        return false;
    // What the program does after a download: its own indexes, then statistics.
    ClientIndexes::create();
    exec("ANALYZE");
    return true;
}

void report(const char *what, qint64 ns, bool ok)
{
    std::printf("%-66s %10.3f ms  %s\n", what, ns / 1e6, ok ? "ok" : "WRONG RESULT");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QApplication app(argc, argv);
    Bench::quietLog();
    if (!Bench::createDatabase())
        return 1;
    Bench::setStoredUser(7);
    AppSettings settings;
    settings.setUser_id(7);
    settings.setLocation_id(1);

    QElapsedTimer timer;
    timer.start();
    if (!fixture())
        return 1;
    std::printf("fixture: %d products, %d tagged items (%lld ms)\n", kProducts, kItems,
                static_cast<long long>(timer.elapsed()));

    // addTags: 5,000 new EPCs spread over the items (every 100th item, so
    // 5,000 products with one tag each), then the same batch again.
    {
        QStringList batch;
        for (int n = 1; n <= 5000; ++n)
            batch << epcOf(n * 100);
        ProductQuantityTableModel m;
        timer.restart();
        m.addTags(batch);
        report("addTags, 5,000 new EPCs against 500,000 tagged items", timer.nsecsElapsed(),
               m.totalquantity() == 5000 && m.rowCount() == 5000);
        // The repeated batch must not reach the database: without the tag
        // table it would fail and change nothing either way, so check both.
        exec("ALTER TABLE transponders RENAME TO transponders_away");
        timer.restart();
        m.addTags(batch);
        const qint64 again = timer.nsecsElapsed();
        exec("ALTER TABLE transponders_away RENAME TO transponders");
        report("addTags, the same 5,000 EPCs again (no database)", again, m.totalquantity() == 5000);
    }

    // save: 2,000 rows with 20,000 EPCs (10 items of each of products 1..2,000).
    {
        QStringList epcs;
        for (int product = 1; product <= 2000; ++product)
            for (int k = 0; k < 10; ++k)
                epcs << epcOf((product - 1) * kPerProduct + 1 + k);
        ProductQuantityTableModel m;
        m.addTags(epcs);
        const bool filled = m.rowCount() == 2000 && m.totalquantity() == 20000;
        timer.restart();
        m.save();
        const qint64 first = timer.nsecsElapsed();
        const int id = m.quantity_id();
        report("save, 2,000 rows with 20,000 EPCs into a new set", first,
               filled && id > 0 && number(QStringLiteral("SELECT COUNT(*) FROM quantitytags WHERE quantity_id=%1 AND status=0").arg(id)) == 20000
                   && number(QStringLiteral("SELECT SUM(total) FROM quantityproducts WHERE quantity_id=%1").arg(id)) == 20000);
        timer.restart();
        m.save();
        report("save, the same table again over its set", timer.nsecsElapsed(),
               number(QStringLiteral("SELECT COUNT(*) FROM quantitytags WHERE quantity_id=%1").arg(id)) == 20000);
    }

    // Hand edits on a location's full set: each recomputes the totals.
    {
        ProductQuantityTableModel m;
        // The load and what the first painted frame reads: every role of the
        // first 50 rows.
        int read = 0;
        const double loadMs = Bench::medianMs([&] {
            m.load(1);
            read = Bench::firstFrame(m);
        });
        // the bare read of the same set: its product counts and its tags
        int bare = 0;
        const double bareMs = Bench::medianMs([&] { bare = Bench::bareSetRead(1); });
        std::printf("%-66s %10.3f ms  %s\n", "load + first 50 rows, a location set of 20,000 products (median)",
                    loadMs, m.rowCount() == kProducts && read > 50 * 10 ? "ok" : "WRONG RESULT");
        std::printf("%-66s %10.3f ms  %s   ratio %.1f\n", "  bare read of that set, counts and tags (median)", bareMs,
                    bare == kProducts ? "ok" : "WRONG RESULT", bareMs > 0 ? loadMs / bareMs : 0.0);
        // The page shows the value totals once prices read off the interface
        // thread arrive: the wait until then, against the bare set read and a
        // plain read of the same prices.
        const double totalsMs = Bench::medianMs([&] {
            m.load(1);
            while (m.quantityvalue().isEmpty())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        });
        int priced = 0;
        const double plainMs = Bench::medianMs([&] {
            priced = Bench::bareSetRead(1);
            QSqlQuery q;
            q.setForwardOnly(true);
            q.exec("SELECT p.product_id, p.price FROM quantityproducts AS qp JOIN products AS p ON p.product_id=qp.product_id "
                   "WHERE qp.quantity_id=1 AND qp.total != 0");
            while (q.next())
                q.value(1);
            q.exec("SELECT pp.product_id, pp.productpricegroup_id, pp.amount FROM quantityproducts AS qp JOIN productprices "
                   "AS pp ON pp.product_id=qp.product_id WHERE qp.quantity_id=1 AND qp.total != 0");
            while (q.next())
                q.value(2);
        });
        std::printf("%-66s %10.3f ms  %s\n", "load until the value totals are shown (median)", totalsMs,
                    m.quantityvalue().size() == 3 ? "ok" : "WRONG RESULT");
        std::printf("%-66s %10.3f ms  %s   ratio %.1f\n", "  bare set read + plain read of its prices (median)", plainMs,
                    priced == kProducts ? "ok" : "WRONG RESULT", plainMs > 0 ? totalsMs / plainMs : 0.0);
        timer.restart();
        for (int n = 1; n <= 100; ++n)
            m.setQuantity(n, 9);
        report("setQuantity x100 on that table (per edit: total / 100)", timer.nsecsElapsed(),
               m.totalquantity() == 5 * kProducts + 4 * 100);
    }
    return 0;
}
