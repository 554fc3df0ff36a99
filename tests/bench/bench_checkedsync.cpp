// What a sync's settling of completed checks costs on a store whose
// location holds 100,000 tagged items, counted by its latest completed
// check (the copy on the server): the settling that every sync runs after
// its download (standOnNotedCopies).
// Run by hand: bench_checkedsync   (RAVEL_BENCH_RUNS, default 7)

#include "bench/benchcommon.h"
#include "common/testenv.h"
#include "sync/countmovements.h"
#include "sync/localchanges.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdio>

namespace {

// The locationhistory row in fixture() spells this count as the literal 100000, so a change here
// needs the same change there.
constexpr int kItems = 100000;

// Writes nine rows per item (product, transponder, instance, and a quantity and a tag in three
// sets), 900,000 in one transaction; without it each insert would commit on its own.
void fixture()
{
    QSqlDatabase db = QSqlDatabase::database();
    db.transaction();
    QSqlQuery p, t, i, qp, qt;
    p.prepare("INSERT INTO products (product_id, title) VALUES (?, ?)");
    t.prepare("INSERT INTO transponders (transponder_id, epc) VALUES (?, ?)");
    i.prepare("INSERT INTO productinstances (productinstance_id, product_id, transponder_id) VALUES (?, ?, ?)");
    qp.prepare("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged, created, modified) VALUES (?, ?, 1, 1, "
               "'2027-01-01 09:00:00', '2027-01-01 09:00:00')");
    qt.prepare("INSERT INTO quantitytags (quantity_id, productinstance_id, status, created, modified) VALUES (?, ?, 0, "
               "'2027-01-01 08:00:00', '2027-01-01 08:00:00')");
    for (int n = 1; n <= kItems; ++n) {
        p.addBindValue(n);
        p.addBindValue(QStringLiteral("Product %1").arg(n));
        p.exec();
        t.addBindValue(n);
        t.addBindValue(Bench::epcOf(n));
        t.exec();
        i.addBindValue(n);
        i.addBindValue(n);
        i.addBindValue(n);
        i.exec();
        // Sets 1, 2 and 3 hold the same items: the location's own quantity and the check's
        // confirmed and scanned ones, tied to their owners by the quantities rows below.
        for (int set = 1; set <= 3; ++set) {
            qp.addBindValue(set);
            qp.addBindValue(n);
            qp.exec();
            qt.addBindValue(set);
            qt.addBindValue(n);
            qt.exec();
        }
    }
    Bench::exec("INSERT INTO quantities (quantity_id, owner) VALUES (1, 'location'), (2, 'scconfirmed'), (3, 'scscan1')");
    Bench::exec("INSERT INTO locations (location_id, title, quantity_id) VALUES (1, 'A', 1)");
    // The check is modified at 10:00, after its tags (08:00) and quantities (09:00) and before the
    // 11:00 that main passes in, so the times stay in that order.
    Bench::exec("INSERT INTO stockinventory (stockinventory_id, location_id, area_id, confirmedquantity_id, "
                "scan1quantity_id, status, modified) VALUES (1, 1, 0, 2, 3, 8, '2027-01-01 10:00:00')");
    Bench::exec("INSERT INTO locationhistory (location_id, cause, cause_id, old_quantity, new_quantity, created) "
                "VALUES (1, 2, 1, 100000, 100000, '2027-01-01 10:00:00')");
    db.commit();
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
    // Runs after the fixture has committed, so that the bulk insert comes before whatever this
    // call sets up.
    if (!LocalChanges::ensure()) {
        std::fprintf(stderr, "cannot keep the record\n");
        return 1;
    }
    bool ok = true;
    QString error;
    // The call stands left of &&, so it runs even after a failed run, and one failure keeps ok
    // false to the end. The fixture is not rebuilt between runs: a later run meets the store as
    // the one before left it.
    const double ms = Bench::medianMs([&] {
        bool met = false;
        ok = CountMovements::standOnNotedCopies(1, QStringLiteral("2027-01-01 11:00:00"), &met, &error) && ok;
    });
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("settling after a sync, a location of %d tags its latest check counted: median %.1f ms\n", kItems, ms);
    return 0;
}
