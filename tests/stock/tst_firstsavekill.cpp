// A new stock check's first save killed at each of its commits: what stays
// is the whole check at its first scan, with the expected stock copied, or
// nothing of it (no check to list or upload, no set of it).

#include "common/killatcommit.h"
#include "common/testenv.h"
#include "stock/stockcheck/fixture.h"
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
    if (!StockFixture::fresh(kShop))
        return 3;
    setUser(&app, 7);
    const int area = qEnvironmentVariableIntValue("RAVEL_FIRSTSAVE_AREA");
    StockInventoryTableModel m;
    QSignalSpy ok(&m, &StockInventoryTableModel::saveSuccessful);
    QSignalSpy failed(&m, &StockInventoryTableModel::saveFailed);
    KillAtCommit::arm();
    m.createStockCount(1, area);
    QTest::qWaitFor([&] { return ok.count() + failed.count() > 0; }, 600000);
    return ok.count() == 1 ? 0 : 2;
}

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
        QTest::newRow("whole location") << 0 << 10;
        QTest::newRow("area") << 7 << 70;
    }

    void killAtEachCommit()
    {
        QFETCH(int, area);
        QFETCH(int, source);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        qputenv("RAVEL_FIRSTSAVE_AREA", QByteArray::number(area));
        int kills = 0;
        for (int n = 1;; ++n) {
            const QString folder = dir.filePath(QString::number(n));
            const int code = KillAtCommit::run(folder, n);
            QVERIFY2(code == 0 || code == KillAtCommit::kKilled, qPrintable(QStringLiteral("the child ended with %1").arg(code)));
            const QString name = QStringLiteral("killed%1").arg(n);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(folder + QStringLiteral("/work/ravel.rvd"));
                QVERIFY(db.open());
                const QStringList checks = values(db, QStringLiteral("SELECT status, expectedquantity_id, scan1quantity_id, "
                                                                     "scan2quantity_id, confirmedquantity_id FROM stockinventory"));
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
                    QCOMPARE(sets.size(), 4);
                    QCOMPARE(values(db, setRows(ids.value(1).toInt())), values(db, setRows(source)));
                }
                if (code == 0)
                    QCOMPARE(checks.size(), 1);
            }
            QSqlDatabase::removeDatabase(name);
            if (code == 0)
                break;
            ++kills;
        }
        // At least the kill before the save's commit.
        QVERIFY(kills >= 1);
    }
};

int main(int argc, char *argv[])
{
    if (KillAtCommit::isChild())
        return KillAtCommit::runChild(argc, argv, startCheckAndExit);
    TestEnv::isolate();
    QApplication app(argc, argv);
    TestFirstSaveKill tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_firstsavekill.moc"
