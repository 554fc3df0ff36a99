// A new stock check's first save killed at each of its commits: what stays
// is the whole check at its first scan, with the expected stock copied, or
// nothing of it (no check to list or upload, no set of it). A new area's
// save likewise: the area with its two sets and their rows, or nothing.

#include "common/killatcommit.h"
#include "common/testenv.h"
#include "stock/stockcheck/fixture.h"
#include "models/locations/areamodel.h"
#include "models/stock/stockinventorytablemodel.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace StockCheckFixture;

namespace {

// The child: a fresh shop, then a new check of location 1 (or its area).
int startCheckAndExit()
{
    AppSettings app;
    // Ends with 3 when the shop can't be built and 2 when the save doesn't report success. The
    // parent accepts just 0 and the kill code, so either one fails the test.
    if (!StockFixture::fresh(kShop))
        return 3;
    setUser(&app, 7);
    // With the variable unset or not a number this is 0, which stands for the whole location.
    const int area = qEnvironmentVariableIntValue("RAVEL_FIRSTSAVE_AREA");
    StockInventoryTableModel m;
    QSignalSpy ok(&m, &StockInventoryTableModel::saveSuccessful);
    QSignalSpy failed(&m, &StockInventoryTableModel::saveFailed);
    // Armed after the refill, whose script ends in a COMMIT of its own, so the kills fall on the
    // commits of the save. The spies are connected earlier still, to catch an outcome that arrives
    // at once.
    KillAtCommit::arm();
    m.createStockCount(1, area);
    // The outcome may arrive through the event loop, so the child keeps it running until either
    // signal comes. After ten minutes without one, the count of successes is still 0 and the child
    // ends with 2.
    QTest::qWaitFor([&] { return ok.count() + failed.count() > 0; }, 600000);
    return ok.count() == 1 ? 0 : 2;
}

// The child: a new area at location 1 with counts typed at both levels.
int saveAreaAndExit()
{
    AppSettings app;
    if (!StockFixture::fresh(kShop))
        return 3;
    setUser(&app, 7);
    app.setLocation_id(1);
    AreaModel m;
    m.setTitle(QStringLiteral("Till"));
    // The last argument picks the level: true fills the expected set (product 1 x2, product 2 x1),
    // false the actual set (product 1 x1). The parent compares against these same numbers after
    // each run.
    m.products()->setQuantity(1, 2, true);
    m.products()->setQuantity(2, 1, true);
    m.products()->setQuantity(1, 1, false);
    QSignalSpy ok(&m, &AreaModel::saveSuccessful);
    KillAtCommit::arm();
    m.save();
    // Read straight after save() with no waiting, so the success signal has to be emitted before
    // save() returns.
    return ok.count() == 1 ? 0 : 2;
}

int childWork()
{
    // An unset variable reads as an empty string and so selects the stock check.
    return qEnvironmentVariable("RAVEL_FIRSTSAVE_WORK") == QLatin1String("area") ? saveAreaAndExit()
                                                                               : startCheckAndExit();
}

// Reads through the given connection, not the default one, and returns each row as its values
// joined by "|". A failed statement gives one "failed: ..." entry, so it can't pass for an empty
// table.
QStringList values(const QSqlDatabase &db, const QString &sql)
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(sql))
        return {QStringLiteral("failed: ") + sql};
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << q.value(c).toString();
        out << row.join('|');
    }
    return out;
}

// Builds the statement for values() to run. Rows with a total of 0 are left out, so two sets
// compare equal whether or not they keep such rows. For set 10 the result is 1|3|0|3, 2|2|0|2 and
// 4|0|1|1.
QString setRows(int quantity_id)
{
    return QStringLiteral("SELECT product_id, tagged, untagged, total FROM quantityproducts WHERE quantity_id=%1 AND "
                          "total != 0 ORDER BY product_id")
        .arg(quantity_id);
}

} // namespace

class TestFirstSaveKill : public QObject
{
    Q_OBJECT

private slots:
    void killAtEachCommit_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("source"); // the set the expected stock copies
        // Area 0 copies the location's own set 10; area 7 copies its expected set 70, not its
        // actual set 71.
        QTest::newRow("whole location") << 0 << 10;
        QTest::newRow("area") << 7 << 70;
    }

    void killAtEachCommit()
    {
        QFETCH(int, area);
        QFETCH(int, source);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The child is a separate run of this program, so the data row reaches it through the
        // environment.
        qputenv("RAVEL_FIRSTSAVE_AREA", QByteArray::number(area));
        int kills = 0;
        // There is no upper bound: n grows until it lies past the last commit and the child
        // finishes with 0. Each run has its own folder, so nothing carries over from the kill
        // before.
        for (int n = 1;; ++n) {
            const QString folder = dir.filePath(QString::number(n));
            const int code = KillAtCommit::run(folder, n);
            QVERIFY2(code == 0 || code == KillAtCommit::kKilled, qPrintable(QStringLiteral("the child ended with %1").arg(code)));
            const QString name = QStringLiteral("killed%1").arg(n);
            {
                // The connection lives in an inner block because it must be destroyed before
                // removeDatabase() is called on its name.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(folder + QStringLiteral("/work/ravel.rvd"));
                QVERIFY(db.open());
                const QStringList checks = values(db, QStringLiteral("SELECT status, expectedquantity_id, scan1quantity_id, "
                                                                     "scan2quantity_id, confirmedquantity_id FROM stockinventory"));
                // Sets 10, 70 and 71 come with the shop; whatever else is here was made by the
                // save.
                const QStringList sets = values(db, QStringLiteral("SELECT quantity_id FROM quantities WHERE quantity_id "
                                                                   "NOT IN (10, 70, 71)"));
                if (checks.isEmpty()) {
                    QVERIFY2(sets.isEmpty(), qPrintable(QStringLiteral("killed at commit %1: sets without a check: %2")
                                                            .arg(n)
                                                            .arg(sets.join(','))));
                    QVERIFY2(code == KillAtCommit::kKilled, "a finished save left no check");
                } else {
                    QCOMPARE(checks.size(), 1);
                    const QStringList ids = checks.first().split('|');
                    QVERIFY2(ids.value(0) == QLatin1String("2"),
                             qPrintable(QStringLiteral("killed at commit %1: the check is at stage %2").arg(n).arg(ids.value(0))));
                    // One set for each of the four id columns read above: expected, first scan,
                    // second scan and confirmed.
                    QCOMPARE(sets.size(), 4);
                    QCOMPARE(values(db, setRows(ids.value(1).toInt())), values(db, setRows(source)));
                }
                if (code == 0)
                    QCOMPARE(checks.size(), 1);
            }
            QSqlDatabase::removeDatabase(name);
            // Leaves the loop after the checks above, so the finished save is examined like the
            // killed ones.
            if (code == 0)
                break;
            ++kills;
        }
        // At least the kill before the save's commit.
        QVERIFY(kills >= 1);
    }

    // A new area's save killed at each commit: no set, nor a row of one,
    // stands without its area (each would go up at the next sync).
    void newAreaKillAtEachCommit()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        qputenv("RAVEL_FIRSTSAVE_WORK", "area");
        // Both set columns of every area, so a set counts as stranded when no area points to it in
        // either role.
        const QString areaSets = QStringLiteral("(SELECT actualquantity_id FROM areas UNION SELECT "
                                                "expectedquantity_id FROM areas)");
        int kills = 0;
        int strandedSets = 0;
        // Stranded sets are gathered over all runs and judged after the loop, so one failure
        // message names each commit that left some.
        QStringList stranded;
        for (int n = 1;; ++n) {
            const QString folder = dir.filePath(QString::number(n));
            const int code = KillAtCommit::run(folder, n);
            QVERIFY2(code == 0 || code == KillAtCommit::kKilled, qPrintable(QStringLiteral("the child ended with %1").arg(code)));
            const QString name = QStringLiteral("area%1").arg(n);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(folder + QStringLiteral("/work/ravel.rvd"));
                QVERIFY(db.open());
                const QStringList sets = values(db, QStringLiteral("SELECT quantity_id FROM quantities WHERE quantity_id "
                                                                   "NOT IN (10, 70, 71) AND quantity_id NOT IN %1")
                                                        .arg(areaSets));
                // Looked up apart from the sets, since a product row could remain even where its
                // row in quantities does not.
                const QStringList rows = values(db, QStringLiteral("SELECT quantity_id, product_id FROM quantityproducts "
                                                                   "WHERE quantity_id NOT IN (10, 70, 71) AND quantity_id "
                                                                   "NOT IN %1")
                                                        .arg(areaSets));
                strandedSets += sets.size();
                if (!sets.isEmpty() || !rows.isEmpty())
                    stranded << QStringLiteral("killed at commit %1: sets %2, rows %3")
                                    .arg(n)
                                    .arg(sets.join(','), rows.join(','));
                const QStringList area = values(db, QStringLiteral("SELECT expectedquantity_id, actualquantity_id FROM "
                                                                   "areas WHERE title='Till' AND location_id=1"));
                if (area.isEmpty()) {
                    QVERIFY2(code == KillAtCommit::kKilled, "a finished save left no area");
                } else {
                    QCOMPARE(area.size(), 1);
                    const QStringList ids = area.first().split('|');
                    // The first id is the expected set, the second the actual one. Counts typed by
                    // hand are untagged, so product 1 x2 reads 1|0|2|2.
                    QCOMPARE(values(db, setRows(ids.value(0).toInt())), QStringList({"1|0|2|2", "2|0|1|1"}));
                    QCOMPARE(values(db, setRows(ids.value(1).toInt())), QStringList({"1|0|1|1"}));
                }
            }
            QSqlDatabase::removeDatabase(name);
            if (code == 0)
                break;
            ++kills;
        }
        // Cleared so that a child started later goes back to the stock check.
        qunsetenv("RAVEL_FIRSTSAVE_WORK");
        qInfo().noquote() << QStringLiteral("new area's save: %1 kills, %2 sets left without an area").arg(kills).arg(strandedSets);
        QVERIFY2(stranded.isEmpty(), qPrintable(stranded.join(QStringLiteral("; "))));
        QVERIFY(kills >= 1);
    }
};

// The same program serves as parent and child. The child branches off first, before the test's own
// environment and application are set up, and runs childWork instead of the tests.
int main(int argc, char *argv[])
{
    if (KillAtCommit::isChild())
        return KillAtCommit::runChild(argc, argv, childWork);
    TestEnv::isolate();
    QApplication app(argc, argv);
    TestFirstSaveKill tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_firstsavekill.moc"
