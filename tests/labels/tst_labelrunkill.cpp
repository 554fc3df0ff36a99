// A label run that adds its tags to the stock, killed at each of its
// commits, then the program's next start: the tags and their stock are one
// outcome (every live tag of the run counted at the shop, with its history
// line, or no tag at all), and nothing is left for a later start.

#include "common/killatcommit.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "stock/stockfixture.h"
#include "stock/stocktesthelpers.h"

#include "app/appsettings.h"
#include "app/core/database.h"
#include "app/core/settingsstore.h"
#include "labels/printerwidget.h"
#include "platform/spooler/spooler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

const char *kFixture = R"SQL(
INSERT INTO products (product_id, sku, title, gtin, price, status) VALUES (1, 'RF-1', 'Red frame', 4006381333931, 0, 0);
INSERT INTO quantities (quantity_id, owner) VALUES (10, 'location');
INSERT INTO locations (location_id, title, quantity_id, status) VALUES (1, 'Shop', 10, 0);
INSERT INTO quantityproducts (quantity_id, product_id, tagged, untagged, total) VALUES (10, 1, 0, 2, 2);
)SQL";

constexpr int kLabels = 3;

// A spooler that takes every job.
class TakingSpooler : public Spooler::Api
{
public:
    bool openPrinterW(const QString &, Spooler::Handle *h) override { return (*h = this, true); }
    bool openPrinterA(const QByteArray &, Spooler::Handle *h) override { return (*h = this, true); }
    quint32 startDocPrinter(Spooler::Handle, const QByteArray &, const QByteArray &) override { return 7; }
    bool startPagePrinter(Spooler::Handle) override { return true; }
    bool writePrinter(Spooler::Handle, const char *, quint32 count, quint32 *out) override { return (*out = count, true); }
    bool endPagePrinter(Spooler::Handle) override { return true; }
    bool endDocPrinter(Spooler::Handle) override { return true; }
    bool closePrinter(Spooler::Handle) override { return true; }
};

// The first child: a fresh shop, then a run of three labels into its stock.
int printRun()
{
    AppSettings app;
    if (!StockFixture::fresh(kFixture))
        return 3;
    StockTest::setUser(&app, 7);
    app.setDevice_id(2);
    app.setLocation_id(1);
    TakingSpooler spooler;
    Spooler::setApi(&spooler);
    PrinterWidget::setPrinterChooser([](QWidget *, QString *name) {
        *name = QStringLiteral("labels");
        return true;
    });
    const QString doc = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"label", QJsonObject{{"resolutionWidth", 945}, {"resolutionHeight", 567},
                                                        {"zones", QJsonArray{QJsonObject{{"type", "prodtext"}, {"field", "title"}}}}}}})
            .toJson(QJsonDocument::Compact));
    SqlTest::exec("INSERT INTO labels (title, json, status) VALUES ('L', ?, 0)", {doc.toUtf8()});
    PrinterWidget p;
    p.setLabel_id(SqlTest::number("SELECT max(label_id) FROM labels"));
    p.setAddtoinventory(true);
    p.queuedproducts()->setQuantity(1, kLabels);
    QSignalSpy printed(&p, &PrinterWidget::printed);
    KillAtCommit::arm();
    p.printQueuedLabels();
    QTest::qWaitFor([&] { return printed.count() > 0; }, 600000);
    Spooler::setApi(nullptr);
    return printed.count() == 1 ? 0 : 2;
}

// The second child: the program starts again on what the first one left.
int nextStart()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QStringLiteral("ravel.rvd"));
    if (!db.open() || !Database::configure(db))
        return 3;
    PrinterWidget::completePendingStock();
    return 0;
}

int number(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestLabelRunKill : public QObject
{
    Q_OBJECT

private slots:
    void killAtEachCommit()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        int kills = 0;
        for (int n = 1;; ++n) {
            const QString folder = dir.filePath(QString::number(n));
            const int code = KillAtCommit::run(folder, n, {QStringLiteral("run")});
            QVERIFY2(code == 0 || code == KillAtCommit::kKilled, qPrintable(QStringLiteral("the run ended with %1").arg(code)));
            QCOMPARE(KillAtCommit::run(folder, 0, {QStringLiteral("start")}), 0);
            const QString name = QStringLiteral("killed%1").arg(n);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(folder + QStringLiteral("/work/ravel.rvd"));
                QVERIFY(db.open());
                const int tags = number(db, "SELECT COUNT(*) FROM transponders t JOIN productinstances pi ON "
                                            "pi.transponder_id=t.transponder_id WHERE t.status=0 AND pi.status=0");
                const int stocked = number(db, "SELECT COUNT(*) FROM quantitytags WHERE quantity_id=10 AND status=0");
                const int total = number(db, "SELECT SUM(total) FROM quantityproducts WHERE quantity_id=10 AND product_id=1");
                const int lines = number(db, "SELECT COUNT(*) FROM locationhistoryproducts WHERE product_id=1");
                const QString where = QStringLiteral("killed at commit %1: %2 tags, %3 in stock, count %4, %5 history lines")
                                          .arg(n)
                                          .arg(tags)
                                          .arg(stocked)
                                          .arg(total)
                                          .arg(lines);
                QVERIFY2(tags == 0 || tags == kLabels, qPrintable(where));
                QVERIFY2(stocked == tags && total == 2 + tags && lines == (tags > 0 ? 1 : 0), qPrintable(where));
                if (code == 0)
                    QCOMPARE(tags, kLabels);
            }
            QSqlDatabase::removeDatabase(name);
            QSettings settings(folder + QStringLiteral("/config/Merovant/Ravel.conf"), QSettings::IniFormat);
            QVERIFY2(settings.value(QStringLiteral("printer/pendingstock")).toString().isEmpty(),
                     qPrintable(QStringLiteral("killed at commit %1: a stock addition is left for a later start").arg(n)));
            if (code == 0)
                break;
            ++kills;
        }
        // Before the tags' commit and before their stock's at least.
        QVERIFY(kills >= 2);
    }
};

int main(int argc, char *argv[])
{
    if (KillAtCommit::isChild()) {
        const bool start = argc > 1 && qstrcmp(argv[1], "start") == 0;
        return KillAtCommit::runChild(1, argv, start ? nextStart : printRun);
    }
    TestEnv::isolate();
    QApplication app(argc, argv);
    TestLabelRunKill tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_labelrunkill.moc"
