// The handheld untagging and quick-scan pages in the handheld window, against
// the local Ravel server and the simulated handheld reader: the reasons and
// the causes they write, the location-stock question, a failing marking, a
// user who may only read tags, and the quick scan's save, e-mail and saved
// list.

#include "common/devserverprocess.h"
#include "common/handheldsim.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "shell/shellfixture.h"
#include "sync/ravelsynccontroller.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

namespace {
const char *kHandheldMain = "qrc:/UI/mobile/main.qml";

QVariant scalar(const QString &sql)
{
    QSqlQuery q;
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

bool exec(const QString &sql)
{
    QSqlQuery q;
    if (!q.exec(sql)) {
        qWarning() << sql << q.lastError().text();
        return false;
    }
    return true;
}
} // namespace

class TestSalePages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    DevServerProcess m_server;
    ShellFixture f;
    std::unique_ptr<HandheldSim> m_sim;
    std::unique_ptr<LogCapture> m_qmlWarnings;
    int m_batch = 0;

    AppSettings *settings() const { return f.settings(); }
    RavelController *reader() const { return f.reader(); }
    RavelSyncController *sync() const { return settings()->synccontroller(); }

    bool idle() const
    {
        return f.loadingMessage().isEmpty() && !sync()->processing() && !settings()->isSyncing();
    }

    bool waitFor(const QString &page)
    {
        return QTest::qWaitFor([&] {
            return f.currentName() == page && idle() && !f.stack()->property("busy").toBool();
        }, 90000);
    }

    QObject *control(const QString &name)
    {
        QObject *o = f.inPage(name);
        if (!o)
            qWarning() << "no control" << name << "on" << f.currentName();
        return o;
    }

    void popToBottom()
    {
        QVariant result;
        while (f.depth() > 1) {
            QMetaObject::invokeMethod(f.stack(), "pop", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, QVariant(QVariantMap{{"immediate", true}})));
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void push(const QString &file, const QVariantMap &properties)
    {
        QVariant result;
        QMetaObject::invokeMethod(f.stack(), "push", Q_RETURN_ARG(QVariant, result),
                                  Q_ARG(QVariant, QVariant(QVariantMap{
                                      {"item", QUrl(QStringLiteral("qrc:/UI/mobile/") + file)},
                                      {"properties", properties},
                                      {"immediate", true}})));
        QCoreApplication::processEvents();
    }

    void logIn(const char *user, const char *password)
    {
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        if (settings()->loggedIn()) {
            settings()->logout();
            QVERIFY(waitFor("PageLoginScreen"));
        }
        control("username")->setProperty("text", user);
        control("password")->setProperty("text", password);
        f.click(control("loginbutton"));
        QVERIFY(QTest::qWaitFor([&] {
            return (f.currentName() == "PageHomeScreen" || f.currentName() == "FirstTimeSetup") && idle();
        }, 90000));
        if (f.currentName() == "FirstTimeSetup") {
            settings()->setLocation_id(1);
            f.click(control("savebutton"));
            QVERIFY(waitFor("PageHomeScreen"));
        }
        QVERIFY(settings()->loggedIn());
    }

    // The untag page, as the drawer entry opens it: without properties.
    void openUntag()
    {
        popToBottom();
        push("PageUntagProducts.qml", {});
        QVERIFY(waitFor("PageUntagProducts"));
    }

    struct Batch {
        int location = 0;
        int quantity = 0;
        int product = 0;
        QStringList epcs;
    };

    // A new location whose stock holds `held` of a live product and counts the
    // first `counted` of `tags` new tags of it.
    Batch makeBatch(int tags, int counted, int held)
    {
        Batch b;
        const int n = ++m_batch;
        b.product = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1").toInt();
        exec("INSERT INTO quantities (owner) VALUES ('location')");
        b.quantity = scalar("SELECT MAX(quantity_id) FROM quantities").toInt();
        exec(QStringLiteral("INSERT INTO locations (title, quantity_id, status) VALUES ('Untag Room %1', %2, 0)")
                 .arg(n).arg(b.quantity));
        b.location = scalar("SELECT MAX(location_id) FROM locations").toInt();
        for (int i = 0; i < tags; ++i) {
            const QString epc = QStringLiteral("E28011606000020AB%1%2").arg(n, 3, 10, QChar('0')).arg(i, 4, 10, QChar('0'));
            b.epcs << epc;
            exec(QStringLiteral("INSERT INTO transponders (epc, status) VALUES ('%1', 0)").arg(epc));
            exec(QStringLiteral("INSERT INTO productinstances (product_id, transponder_id, location_id, status) "
                                "VALUES (%1, (SELECT MAX(transponder_id) FROM transponders), %2, 0)")
                     .arg(b.product).arg(b.location));
            if (i < counted)
                exec(QStringLiteral("INSERT INTO quantitytags (quantity_id, productinstance_id, status) "
                                    "VALUES (%1, (SELECT MAX(productinstance_id) FROM productinstances), 0)")
                         .arg(b.quantity));
        }
        if (held > 0)
            exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged) VALUES (%1, %2, %3, %4)")
                     .arg(b.quantity).arg(b.product).arg(held).arg(counted));
        return b;
    }

    int liveTags(const Batch &b)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM transponders WHERE status=0 AND epc IN ('%1')")
                          .arg(b.epcs.join("','"))).toInt();
    }
    int stock(const Batch &b)
    {
        return scalar(QStringLiteral("SELECT COALESCE(SUM(total),0) FROM quantityproducts WHERE quantity_id=%1")
                          .arg(b.quantity)).toInt();
    }
    int histories(const Batch &b)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM locationhistory WHERE location_id=%1").arg(b.location)).toInt();
    }
    QObject *table() { return control("productquantities"); }
    bool visible(const QString &name) { return control(name)->property("visible").toBool(); }

    // The scans the server holds for the location, through the page's list.
    int savedScans()
    {
        QObject *list = control("quickscansmodel");
        // a load still running from the page's start is answered first
        QTest::qWaitFor([&] { return list->property("status").toInt() != 2; }, 30000);
        QMetaObject::invokeMethod(list, "reload");
        if (!QTest::qWaitFor([&] { return list->property("status").toInt() == 1; }, 30000))
            return -1;
        QTest::qWait(300);
        return list->property("recordsTotal").toInt();
    }

    // Reads the batch, answers the reason question with `reason` and "Yes".
    void untag(const Batch &b, int reason)
    {
        reader()->setEpcs(b.epcs);
        QTRY_COMPARE(table()->property("totalquantity").toInt(), b.epcs.size());
        f.click(control("untagbutton"));
        QVERIFY(visible("untagcat"));
        control("reasoncombo")->setProperty("currentIndex", reason);
        f.click(control("untagyes"));
        QVERIFY(!visible("untagcat"));
    }

private slots:
    void initTestCase()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        QVERIFY2(m_server.start(m_dir.path(), {"--demo-products", "10"}), qPrintable(m_server.errorString()));
        QVERIFY(TestEnv::createDatabase());
        m_sim = std::make_unique<HandheldSim>(m_dir.path() + "/field.json");
        f.setUp();
        m_qmlWarnings = std::make_unique<LogCapture>(LogCapture::warningsNaming({"UI/mobile", "qrc:/main.qml"}));
        sync()->setRequestTimeout(20000);
        QSettings st("Merovant", "Ravel");
        st.setValue("device_id", 0);
        st.setValue("ravelurl", m_server.baseUrl());
        st.sync();
        settings()->setDevice_id(0);
        settings()->setLocation_id(0);
        settings()->setRavelurl(m_server.baseUrl());
        settings()->setMultipartsync(true);
        QVERIFY(f.loadMain(QString::fromLatin1(kHandheldMain)));
        logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
        settings()->setDebugmode(true);
    }

    void cleanupTestCase()
    {
        f.closeMain();
        m_qmlWarnings.reset();
    }

    void cleanup()
    {
        m_server.resetFailures();
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        const QStringList warnings = m_qmlWarnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // A user who may only read tags sees no "Untag".
    void untagNeedsTagsWrite()
    {
        settings()->postMessage("sync");
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
        logIn(DevServerProcess::ClerkUser, DevServerProcess::ClerkPassword);
        openUntag();
        QVERIFY(!visible("untagbutton"));
        logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
        openUntag();
        QVERIFY(visible("untagbutton"));
    }

    // Each reason's position gives the cause of the history that the stock
    // reduction writes; 2 held and 3 counted tags leave 0, variance -2.
    void untagReducesStockWithCause_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("cause");
        QTest::newRow("sold") << 0 << 3;
        QTest::newRow("unknown") << 1 << 6;
        QTest::newRow("untracked sale") << 2 << 7;
        QTest::newRow("untracked transfer") << 3 << 8;
        QTest::newRow("defective") << 4 << 9;
        QTest::newRow("used for parts") << 5 << 10;
        QTest::newRow("lack of turnover") << 6 << 11;
        QTest::newRow("stolen") << 7 << 12;
        QTest::newRow("other") << 8 << 13;
    }

    void untagReducesStockWithCause()
    {
        QFETCH(int, position);
        QFETCH(int, cause);
        openUntag();
        const Batch b = makeBatch(3, 3, 2);
        const int orders = scalar("SELECT COUNT(*) FROM orders").toInt();
        untag(b, position);
        QCOMPARE(table()->property("untagcause").toInt(), cause);
        // the stock question lists the location
        QTRY_VERIFY(visible("confirmremove"));
        QTRY_COMPARE(QQmlProperty::read(control("removelist"), "count").toInt(), 1);
        QCOMPARE(liveTags(b), 3);
        f.click(control("reducestock"));
        QVERIFY(!visible("confirmremove"));
        QCOMPARE(liveTags(b), 0);
        QCOMPARE(stock(b), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT cause || ':' || old_quantity || ':' || new_quantity || ':' || variance "
                                       "FROM locationhistory WHERE location_id=%1").arg(b.location)).toString(),
                 QStringLiteral("%1:2:0:-2").arg(cause));
        QCOMPARE(scalar("SELECT COUNT(*) FROM orders").toInt(), orders); // no order, also for "sold"
        // the page stays, empty, and has posted a sync
        QCOMPARE(f.currentName(), QString("PageUntagProducts"));
        QCOMPARE(table()->property("totalquantity").toInt(), 0);
        QVERIFY(QTest::qWaitFor([&] { return idle(); }, 90000));
    }

    // The other ways out of the questions.
    void untagAnswers_data()
    {
        QTest::addColumn<int>("counted");    // tags that the location counts
        QTest::addColumn<QString>("answer"); // button of the stock question, or "no"
        QTest::addColumn<int>("liveAfter");
        QTest::addColumn<int>("stockAfter");
        QTest::addColumn<int>("listAfter");
        QTest::newRow("counted nowhere: no question") << 0 << QString() << 0 << 5 << 0;
        QTest::newRow("keep the stock") << 2 << "keepstock" << 0 << 5 << 0;
        QTest::newRow("cancel") << 2 << "cancelremove" << 2 << 5 << 2;
        QTest::newRow("no to the reason") << 2 << "no" << 2 << 5 << 2;
    }

    void untagAnswers()
    {
        QFETCH(int, counted);
        QFETCH(QString, answer);
        QFETCH(int, liveAfter);
        QFETCH(int, stockAfter);
        QFETCH(int, listAfter);
        openUntag();
        const Batch b = makeBatch(2, counted, 5);
        if (answer == "no") {
            reader()->setEpcs(b.epcs);
            QTRY_COMPARE(table()->property("totalquantity").toInt(), 2);
            f.click(control("untagbutton"));
            f.click(control("untagno"));
            QVERIFY(!visible("untagcat"));
        } else {
            untag(b, 7);
            if (!answer.isEmpty()) {
                QTRY_VERIFY(visible("confirmremove"));
                f.click(control(answer));
            }
        }
        QVERIFY(!visible("confirmremove"));
        QCOMPARE(liveTags(b), liveAfter);
        QCOMPARE(stock(b), stockAfter);
        QCOMPARE(histories(b), 0);
        QCOMPARE(table()->property("totalquantity").toInt(), listAfter);
        // the chosen reason outlives the answer
        QCOMPARE(control("reasoncombo")->property("currentIndex").toInt(), answer == "no" ? 1 : 7);
    }

    // The same tag in many batches counts once; after "Clear" it counts again.
    void untagCountsTagsOnce()
    {
        openUntag();
        const Batch b = makeBatch(2, 0, 0);
        reader()->setEpcs(b.epcs);
        reader()->setEpcs(b.epcs.mid(0, 1));
        reader()->setEpcs(b.epcs);
        QTRY_COMPARE(table()->property("totalquantity").toInt(), 2);
        f.click(control("clearbutton"));
        QCOMPARE(table()->property("totalquantity").toInt(), 0);
        reader()->setEpcs(b.epcs.mid(0, 1));
        QTRY_COMPARE(table()->property("totalquantity").toInt(), 1);
    }

    // A marking that fails writes nothing, keeps the list and says so.
    void untagFailureKeepsList()
    {
        openUntag();
        const Batch b = makeBatch(2, 0, 0);
        QVERIFY(exec("CREATE TRIGGER untag_refused BEFORE UPDATE ON productinstances BEGIN "
                     "SELECT RAISE(ABORT, 'refused'); END"));
        untag(b, 1);
        const QString message = control("alert")->property("message").toString();
        QVERIFY(exec("DROP TRIGGER untag_refused"));
        QVERIFY2(!message.isEmpty(), "no failure shown");
        QCOMPARE(liveTags(b), 2);
        QCOMPARE(table()->property("totalquantity").toInt(), 2);
        QVERIFY(f.loadingMessage().isEmpty());
        control("alert")->setProperty("message", "");
        m_qmlWarnings->take(); // the model's own log of the refused statement
    }


    // A scan saved with its description: each server answer and what the
    // page shows for it.
    void quickScanSave_data()
    {
        QTest::addColumn<int>("failure"); // -1: none
        QTest::addColumn<QString>("popup");
        QTest::addColumn<int>("saved");
        QTest::newRow("saved") << -1 << "savedsuccess" << 1;
        // the stand-in answers an injected error with HTTP 500: a failed request
        QTest::newRow("server error") << int(DevServerProcess::ErrorReply) << QString() << 0;
        QTest::newRow("expired token") << int(DevServerProcess::Forbidden) << "savedsuccess" << 1;
    }

    void quickScanSave()
    {
        QFETCH(int, failure);
        QFETCH(QString, popup);
        QFETCH(int, saved);
        popToBottom();
        f.click(control("quickbutton"));
        QVERIFY(waitFor("PageQuickScan"));
        const Batch b = makeBatch(2, 0, 0);
        reader()->setEpcs(b.epcs);
        QObject *scan = control("productquantities");
        QTRY_COMPARE(scan->property("totalquantity").toInt(), 2);
        QVERIFY(visible("savebutton"));
        const int before = savedScans();
        if (failure >= 0)
            QVERIFY(m_server.fail(DevServerProcess::Failure(failure), "api/quickscan"));
        f.click(control("savebutton"));
        QVERIFY(visible("addanote"));
        control("descnote")->setProperty("text", "Front shelf");
        f.click(control("notesave"));
        QObject *submit = control("quickscansubmit");
        QTRY_VERIFY_WITH_TIMEOUT(submit->property("status").toInt() != 2, 30000);
        QCOMPARE(submit->property("note").toString(), QString("Front shelf"));
        for (const QString &name : {QString("savedsuccess"), QString("savedfailure")})
            QCOMPARE(visible(name), name == popup);
        QCOMPARE(savedScans(), before + saved);
        // the scan stays on the page
        QCOMPARE(scan->property("totalquantity").toInt(), 2);
        QMetaObject::invokeMethod(control("savedsuccess"), "close");
        QMetaObject::invokeMethod(control("savedfailure"), "close");
        QCoreApplication::processEvents();
    }

    // The quick-scan row builds one line per field but the image, and a new
    // field list replaces the lines instead of adding a second set.
    void quickScanRowFields()
    {
        QQmlComponent component(f.engine(), QUrl("qrc:/UI/mobile/DelegateProductQuickScan.qml"));
        std::unique_ptr<QObject> row(component.create(f.engine()->rootContext()));
        QVERIFY2(row, qPrintable(component.errorString()));
        auto *content = qobject_cast<QQuickItem *>(ShellFixture::find(qobject_cast<QQuickItem *>(row.get()), "content"));
        QVERIFY(content);
        const auto entry = [](const char *field) { return QVariant(QVariantMap{{"field", field}, {"title", field}}); };
        const QList<QPair<QVariantList, int>> cases = {
            {{entry("title"), entry("imagesmall"), entry("sku")}, 2},
            {{entry("title"), entry("sku"), entry("brand")}, 3},
            {{entry("imagesmall")}, 0},
            {{entry("sku")}, 1},
        };
        for (const auto &c : cases) {
            row->setProperty("roleList", c.first);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(content->childItems().size(), c.second);
        }
    }
};

RAVEL_TEST_MAIN(TestSalePages)
#include "tst_salepages.moc"
