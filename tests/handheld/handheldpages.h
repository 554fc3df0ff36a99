#pragma once
// Shared steps of the handheld window tests: the window against the local
// server and the simulated reader, logged in as the demo user (Session, and
// Host with its own locations and tagged stock for the shipment and transfer
// pages), and the logged-out window with probe pages (ProbeSession).

#include "common/devserverprocess.h"
#include "common/handheldsim.h"
#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "shell/shellfixture.h"
#include "sync/localchanges.h"
#include "sync/ravelsynccontroller.h"

#include <QFile>
#include <QHash>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlProperty>
#include <QQuickItem>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

// The start of a handheld page test's initTestCase().
#define START_HANDHELD()                                          \
    do {                                                          \
        if (!DevServerProcess::available())                       \
            QSKIP("the local Ravel server is not built");         \
        startHandheld();                                          \
        if (QTest::currentTestFailed())                           \
            return;                                               \
    } while (false)

namespace HandheldPages {

using SqlTest::exec;
using SqlTest::scalar;

inline QString now() { return QDateTime::currentDateTimeUtc().toString("yyyy-MM-dd HH:mm:ss"); }

// Two stores, a live product and tags of it; the first store holds `held`
// of it and the tags lie there.
struct Ends {
    int a = 0, b = 0;   // locations
    int qa = 0, qb = 0; // their stock sets
    int product = 0;
    QStringList epcs;
};

// Every item under `root` with the object name (delegates included).
inline void collect(QQuickItem *root, const QString &name, QList<QQuickItem *> &out)
{
    if (!root)
        return;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            out << child;
        collect(child, name, out);
    }
}

// Live tags of products that the location holds, so a scan finds expected
// products; the first `limit` by EPC.
inline QStringList heldEpcs(int location_id, int limit)
{
    QStringList epcs;
    QSqlQuery q;
    q.exec(QStringLiteral("SELECT t.epc FROM transponders t "
                          "JOIN productinstances pi ON pi.transponder_id=t.transponder_id AND pi.status=0 "
                          "JOIN products p ON p.product_id=pi.product_id AND p.status=0 "
                          "WHERE t.status=0 AND p.product_id IN (SELECT qp.product_id FROM quantityproducts qp "
                          "JOIN locations l ON l.quantity_id=qp.quantity_id WHERE l.location_id=%1 AND qp.total>0) "
                          "ORDER BY t.epc LIMIT %2")
               .arg(location_id)
               .arg(limit));
    while (q.next())
        epcs << q.value(0).toString();
    return epcs;
}

// The newest live stock check of the location.
inline int latestCheck(int location_id)
{
    return scalar(QStringLiteral("SELECT stockinventory_id FROM stockinventory WHERE location_id=%1 "
                                 "AND status<>0 ORDER BY created DESC, stockinventory_id DESC LIMIT 1")
                      .arg(location_id))
        .toInt();
}

inline int checkStatus(int id)
{
    return scalar(QStringLiteral("SELECT status FROM stockinventory WHERE stockinventory_id=%1").arg(id)).toInt();
}

// The units of one of a stock check's sets (`column` names it).
inline int setTotal(int id, const char *column)
{
    return scalar(QStringLiteral("SELECT COALESCE(SUM(qp.total),0) FROM quantityproducts qp "
                                 "JOIN stockinventory s ON s.%1=qp.quantity_id WHERE s.stockinventory_id=%2")
                      .arg(QLatin1String(column))
                      .arg(id))
        .toInt();
}

// Every item under `root`, the items views made included.
inline QList<QQuickItem *> allItems(QQuickItem *root)
{
    QList<QQuickItem *> out;
    if (!root)
        return out;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        out << child;
        out << allItems(child);
    }
    return out;
}

// The server with `demoProducts` demo products, a fresh database, the
// simulated reader and the handheld window on the login page, set to talk
// to that server.
inline void openHandheld(QTemporaryDir &dir, DevServerProcess &server, ShellFixture &f,
                         std::unique_ptr<HandheldSim> &sim, std::unique_ptr<LogCapture> &warnings,
                         const QString &demoProducts, int requestTimeout)
{
    QVERIFY2(server.start(dir.path(), {"--demo-products", demoProducts}), qPrintable(server.errorString()));
    QVERIFY(TestEnv::createDatabase());
    sim = std::make_unique<HandheldSim>(dir.path() + "/field.json");
    f.setUp();
    warnings = std::make_unique<LogCapture>(LogCapture::warningsNaming({"UI/mobile", "qrc:/main.qml"}));
    AppSettings *settings = f.settings();
    settings->synccontroller()->setRequestTimeout(requestTimeout);
    QSettings st("Merovant", "Ravel");
    st.setValue("device_id", 0);
    st.setValue("ravelurl", server.baseUrl());
    st.sync();
    settings->setDevice_id(0);
    settings->setLocation_id(0);
    settings->setRavelurl(server.baseUrl());
    settings->setMultipartsync(true);
    QVERIFY(f.loadMain(QStringLiteral("qrc:/UI/mobile/main.qml")));
}

// No page load, sync or queued sync under way.
inline bool handheldIdle(const ShellFixture &f)
{
    return f.loadingMessage().isEmpty() && !f.settings()->synccontroller()->processing() && !f.settings()->isSyncing();
}

// Waits for running syncs (one still running would log the old user in
// again at its end), logs out and in again; a device without a location
// is set up at location 1. `timeout` bounds each wait for the server.
inline void logInHandheld(ShellFixture &f, const char *user, const char *password, int timeout)
{
    AppSettings *settings = f.settings();
    const auto reached = [&](const char *page) {
        return QTest::qWaitFor([&] {
            return f.currentName() == QLatin1String(page) && handheldIdle(f) && !f.stack()->property("busy").toBool();
        }, timeout);
    };
    QVERIFY(QTest::qWaitFor([&] { return handheldIdle(f); }, timeout));
    if (settings->loggedIn()) {
        // Popped pages go first: their pictures must not be fetched
        // after the session's credentials are cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settings->logout();
        // A logout whose upload the server refuses asks; the tests log out anyway.
        QTest::qWaitFor([&] { return !settings->loggedIn() || !settings->synccontroller()->processing(); }, 60000);
        if (settings->loggedIn())
            settings->logoutAnyway();
        QVERIFY(reached("PageLoginScreen"));
    }
    f.inPage(QStringLiteral("username"))->setProperty("text", user);
    f.inPage(QStringLiteral("password"))->setProperty("text", password);
    f.click(f.inPage(QStringLiteral("loginbutton")));
    const bool home = QTest::qWaitFor([&] {
        return (f.currentName() == "PageHomeScreen" || f.currentName() == "FirstTimeSetup") && handheldIdle(f);
    }, timeout);
    QVERIFY2(home, qPrintable(QStringLiteral("%1 loading '%2' processing %3 syncing %4")
                                  .arg(f.currentName(), f.loadingMessage())
                                  .arg(settings->synccontroller()->processing())
                                  .arg(settings->isSyncing())));
    if (f.currentName() == "FirstTimeSetup") {
        settings->setLocation_id(1);
        if (settings->device_title().trimmed().isEmpty())
            f.inPage(QStringLiteral("devicename"))->setProperty("text", "Handheld");
        f.click(f.inPage(QStringLiteral("savebutton")));
        QVERIFY(reached("PageHomeScreen"));
    }
    QVERIFY(settings->loggedIn());
}

// No page warnings since the last check.
inline void checkNoWarnings(LogCapture &warnings)
{
    const QStringList taken = warnings.take();
    QVERIFY2(taken.isEmpty(), qPrintable(taken.join('\n')));
}

// Closes the window; page warnings are no longer gathered.
inline void closeHandheld(ShellFixture &f, std::unique_ptr<LogCapture> &warnings)
{
    f.closeMain();
    warnings.reset();
}

// What the handheld page tests differ in.
struct SessionOptions {
    QString demoProducts = QStringLiteral("30");
    int requestTimeout = 20000;
    int pageTimeout = 90000;  // waitFor
    int loginTimeout = 90000; // the idle waits of logIn
    // Pages the shell pushes by file name alone, known by their title.
    QHash<QString, QString> titles;
    bool popBeforeLogin = false;
    // popToBottom deletes the popped pages at once: a page left alive
    // would still answer the reader.
    bool deletePopped = false;

    // The location and planogram pages: longer waits, log-in from the
    // bottom page, and the pages the shell pushes by file name.
    static SessionOptions locationPages()
    {
        SessionOptions o;
        o.requestTimeout = 30000;
        o.pageTimeout = 60000;
        o.loginTimeout = 120000;
        o.titles = {{"PageLocationsHome", "Locations"}, {"PageHelp", "Help"}};
        o.popBeforeLogin = true;
        return o;
    }

    // Pages that answer the reader: popped pages are deleted at once.
    static SessionOptions readerPages(const QString &demoProducts = QStringLiteral("30"))
    {
        SessionOptions o;
        o.demoProducts = demoProducts;
        o.deletePopped = true;
        return o;
    }
};

// The handheld window against the local server and the simulated reader,
// for a test class to derive from next to QObject.
class Session
{
public:
    using Options = SessionOptions;

    explicit Session(const Options &options = Options()) : m_options(options) {}

protected:
    QTemporaryDir m_dir;
    DevServerProcess m_server;
    ShellFixture f;
    std::unique_ptr<HandheldSim> m_sim;
    std::unique_ptr<LogCapture> m_qmlWarnings;
    Options m_options;

    AppSettings *settings() const { return f.settings(); }
    RavelController *reader() const { return f.reader(); }
    RavelSyncController *sync() const { return settings()->synccontroller(); }

    bool idle() const { return handheldIdle(f); }

    // The page on top: its object name, or for a page the shell pushed by
    // file name alone, its title.
    bool isCurrent(const QString &page) const
    {
        if (f.currentName() == page)
            return true;
        return f.current() && f.currentName().isEmpty() && m_options.titles.contains(page)
               && f.current()->property("pagetitle").toString() == m_options.titles.value(page);
    }

    bool waitFor(const QString &page)
    {
        return QTest::qWaitFor([&] {
            return isCurrent(page) && idle() && !f.stack()->property("busy").toBool();
        }, m_options.pageTimeout);
    }

    QObject *control(const QString &name)
    {
        QObject *o = f.inPage(name);
        if (!o)
            qWarning() << "no control" << name << "on" << f.currentName();
        return o;
    }

    bool shown(const QString &name)
    {
        QObject *o = control(name);
        return o && o->property("visible").toBool();
    }

    // A control inside the current page's filter drawer.
    QObject *inDrawer(const QString &name)
    {
        QObject *drawer = control("viewsettingsdrawer");
        if (!drawer)
            return nullptr;
        auto *content = qvariant_cast<QQuickItem *>(drawer->property("contentItem"));
        QObject *o = ShellFixture::find(content, name);
        if (!o)
            qWarning() << "no drawer control" << name;
        return o;
    }

    void back()
    {
        QMetaObject::invokeMethod(f.named("header"), "back");
        QCoreApplication::processEvents();
    }

    void popToBottom() { f.popToBottom(m_options.deletePopped); }

    void pushPage(const QString &file, const QVariantMap &properties)
    {
        f.push(QUrl("qrc:/UI/mobile/" + file), properties);
    }

    // Logs out and in again, from the bottom page where the options ask.
    void logIn(const char *user, const char *password)
    {
        if (m_options.popBeforeLogin) {
            QVERIFY(QTest::qWaitFor([&] { return idle(); }, m_options.loginTimeout));
            popToBottom();
        }
        logInHandheld(f, user, password, m_options.loginTimeout);
    }

    // The server, a fresh database, the simulated reader and the handheld
    // window, logged in as the demo administrator. Use it through
    // START_HANDHELD(), which skips when the server is not built and returns
    // when this failed.
    void startHandheld()
    {
        openHandheld(m_dir, m_server, f, m_sim, m_qmlWarnings, m_options.demoProducts, m_options.requestTimeout);
        if (QTest::currentTestFailed())
            return;
        logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
    }

    // Holds the trigger over the tags until the reader has read them all
    // and `model` counted at least `expectAtLeast` in `totalProperty`; the
    // field is empty afterwards.
    void scanInto(QObject *model, const QStringList &epcs, const char *totalProperty, int expectAtLeast)
    {
        QVERIFY(m_sim->setTags(epcs));
        QVERIFY(model);
        QVERIFY(HandheldSim::pullTrigger(reader(), [&] {
            return reader()->totalcurrent() >= epcs.size() && model->property(totalProperty).toInt() >= expectAtLeast;
        }));
        m_sim->setTags({});
    }

    void stopHandheld() { closeHandheld(f, m_qmlWarnings); }

    // No page warnings since the last check.
    void checkWarnings() { checkNoWarnings(*m_qmlWarnings); }
};

// The handheld window, logged out, with small pages of QML written for
// the test ("probes") pushed onto it; for a test class to derive from next
// to QObject.
class ProbeSession
{
protected:
    QTemporaryDir m_dir;
    ShellFixture f;
    std::unique_ptr<LogCapture> m_qmlWarnings;
    int m_pages = 0;

    // How the pages above the bottom one go before a probe is pushed.
    enum class Pop { Animated, Immediate };

    // Writes `document` to a file of its own (the engine caches documents
    // by address), pops to the bottom page and pushes it as "Probe".
    QQuickItem *pushProbe(const QByteArray &document, Pop pop = Pop::Animated)
    {
        const QString path = m_dir.path() + QStringLiteral("/Probe%1.qml").arg(++m_pages);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return nullptr;
        file.write(document);
        file.close();
        if (pop == Pop::Immediate) {
            popToBottom();
        } else {
            while (f.depth() > 1) {
                QVariant result;
                QMetaObject::invokeMethod(f.stack(), "pop", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, QVariant()));
            }
        }
        f.push(QUrl::fromLocalFile(path), QStringLiteral("Probe"));
        return f.current();
    }

    void popToBottom() { f.popToBottom(); }

    QObject *in(const QString &name)
    {
        QObject *o = f.inPage(name);
        if (!o)
            qWarning() << "no" << name;
        return o;
    }

    QString text(const QString &name) { return in(name) ? in(name)->property("text").toString() : QString(); }

    // The window on the database the caller made.
    void startProbes()
    {
        f.setUp();
        m_qmlWarnings = std::make_unique<LogCapture>(LogCapture::warningsNaming({"UI/mobile", "Probe"}));
        QVERIFY(f.loadMain(QStringLiteral("qrc:/UI/mobile/main.qml")));
    }

    void stopProbes() { closeHandheld(f, m_qmlWarnings); }

    // No page warnings since the last check.
    void checkWarnings() { checkNoWarnings(*m_qmlWarnings); }
};

class Host
{
public:
    QTemporaryDir dir;
    DevServerProcess server;
    ShellFixture f;
    std::unique_ptr<HandheldSim> sim;
    std::unique_ptr<LogCapture> warnings;
    int batch = 0;

    AppSettings *settings() const { return f.settings(); }
    RavelController *reader() const { return f.reader(); }
    RavelSyncController *sync() const { return settings()->synccontroller(); }

    bool syncIdle() const { return !sync()->processing() && !settings()->isSyncing(); }
    bool idle() const { return handheldIdle(f); }
    bool settled() const { return !f.stack()->property("busy").toBool(); }

    bool waitFor(const QString &page, int ms = 90000)
    {
        return QTest::qWaitFor([&] { return f.currentName() == page && settled(); }, ms);
    }
    // The page on top was made from the document and has come in.
    bool waitForDocument(const char *document, int ms = 30000)
    {
        return QTest::qWaitFor([&] {
            QQuickItem *p = f.current();
            return p && settled()
                   && QString::fromLatin1(p->metaObject()->className()).startsWith(QLatin1String(document));
        }, ms);
    }

    // The window's popup layer, where open popups and drawers are shown.
    QQuickItem *overlay() const
    {
        const auto items = f.window()->contentItem()->childItems();
        for (QQuickItem *i : items) {
            if (QString::fromLatin1(i->metaObject()->className()).startsWith(QLatin1String("QQuickOverlay")))
                return i;
        }
        return nullptr;
    }

    QObject *control(const QString &name)
    {
        QObject *o = f.inPage(name);
        if (!o)
            o = ShellFixture::find(overlay(), name);
        if (!o)
            qWarning() << "no control" << name << "on" << f.currentName();
        return o;
    }
    bool visible(const QString &name)
    {
        QObject *o = control(name);
        return o && o->property("visible").toBool();
    }
    QString alert()
    {
        QObject *o = control("alert");
        return o ? o->property("message").toString() : QStringLiteral("no alert");
    }
    void clearAlert()
    {
        if (QObject *o = f.inPage("alert"))
            o->setProperty("message", QString());
        QCoreApplication::processEvents();
    }
    QVariant eval(const QString &expression)
    {
        QQuickItem *page = f.current();
        QQmlExpression expr(qmlContext(page), page, expression);
        const QVariant value = expr.evaluate();
        if (expr.hasError())
            qWarning() << "expression failed:" << expression << expr.error().toString();
        QCoreApplication::processEvents();
        return value;
    }
    // count() of a list model of the page, by its object name.
    int count(const char *model)
    {
        QObject *o = control(QString::fromLatin1(model));
        int n = -1;
        if (o)
            QMetaObject::invokeMethod(o, "count", Q_RETURN_ARG(int, n));
        return n;
    }
    QList<QQuickItem *> all(const QString &name)
    {
        QList<QQuickItem *> out;
        collect(f.current(), name, out);
        return out;
    }

    void popToBottom() { f.popToBottom(true); }

    void push(const QString &file, const QVariantMap &properties)
    {
        f.push(QUrl(QStringLiteral("qrc:/UI/mobile/") + file), properties);
    }

    // As the home tiles and drawer do: by file name alone.
    void loadSection(const QString &file)
    {
        QVariant result;
        QMetaObject::invokeMethod(f.window(), "loadSection", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, file));
        QCoreApplication::processEvents();
    }

    // Posted syncs only write their debug line while held; the test then
    // ends a "sync" itself with showHome().
    void holdSyncs(bool hold)
    {
        settings()->setMultipartsync(!hold);
        settings()->setIsWaiting(hold);
        settings()->setIsSyncing(hold);
    }

    void logIn(const char *user, const char *password)
    {
        holdSyncs(false);
        logInHandheld(f, user, password, 90000);
    }

    void start()
    {
        if (!DevServerProcess::available())
            QSKIP("the local Ravel server is not built");
        openHandheld(dir, server, f, sim, warnings, QStringLiteral("10"), 20000);
        if (QTest::currentTestFailed())
            return;
        logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
    }

    void stop()
    {
        holdSyncs(false);
        closeHandheld(f, warnings);
    }

    // Between test functions: no alert, nothing pushed, the administrator
    // logged in with syncs held, and no page warnings.
    void reset()
    {
        clearAlert();
        f.named("loading")->setProperty("message", QString());
        popToBottom();
        if (settings()->property("username").toString() != QLatin1String(DevServerProcess::AdminUser)) {
            at(1);
            logIn(DevServerProcess::AdminUser, DevServerProcess::AdminPassword);
            holdSyncs(true);
        }
        check();
    }

    // Between test functions: no page warnings, no open overlay.
    void check() { checkNoWarnings(*warnings); }

    int location(const QString &title, int set)
    {
        exec(QStringLiteral("INSERT INTO locations (title, type, quantity_id, status) VALUES ('%1', 'STORE', %2, 0)")
                 .arg(title).arg(set));
        return scalar("SELECT MAX(location_id) FROM locations").toInt();
    }
    int stockSet()
    {
        exec("INSERT INTO quantities (owner) VALUES ('location')");
        return scalar("SELECT MAX(quantity_id) FROM quantities").toInt();
    }

    // Two new stores; the first holds `held` of a product and `tags` new
    // tags of it. They stand for the server's stores: written as downloaded rows, not
    // as local changes, so no upload gives the device's location another id.
    Ends makeEnds(int tags, int held)
    {
        LocalChanges::setApplying(true);
        struct Recording { ~Recording() { LocalChanges::setApplying(false); } } recording;
        Ends e;
        const int n = ++batch;
        e.product = scalar("SELECT product_id FROM products WHERE status=0 ORDER BY product_id LIMIT 1").toInt();
        e.qa = stockSet();
        e.a = location(QStringLiteral("Goods Shop %1").arg(n), e.qa);
        e.qb = stockSet();
        e.b = location(QStringLiteral("Goods Store %1").arg(n), e.qb);
        for (int i = 0; i < tags; ++i) {
            const QString epc = QStringLiteral("E28011606000AC%1%2").arg(n, 4, 10, QChar('0')).arg(i, 6, 10, QChar('0'));
            e.epcs << epc;
            exec(QStringLiteral("INSERT INTO transponders (epc, status) VALUES ('%1', 0)").arg(epc));
            exec(QStringLiteral("INSERT INTO productinstances (product_id, transponder_id, location_id, status) "
                                "VALUES (%1, (SELECT MAX(transponder_id) FROM transponders), %2, 0)")
                     .arg(e.product).arg(e.a));
        }
        if (held > 0)
            exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total, tagged) VALUES (%1, %2, %3, 0)")
                     .arg(e.qa).arg(e.product).arg(held));
        return e;
    }

    int stock(int set, int product)
    {
        return scalar(QStringLiteral("SELECT COALESCE(SUM(total),0) FROM quantityproducts WHERE quantity_id=%1 AND product_id=%2")
                          .arg(set).arg(product)).toInt();
    }

    // A stored shipment whose newest status is `status` (none for 0),
    // holding `quantity` of the product.
    int makeShipment(int sender, int recipient, int status, int product, int quantity, const QString &title = QString())
    {
        exec("INSERT INTO quantities (owner) VALUES ('shipment')");
        const int set = scalar("SELECT MAX(quantity_id) FROM quantities").toInt();
        if (quantity > 0)
            exec(QStringLiteral("INSERT INTO quantityproducts (quantity_id, product_id, total) VALUES (%1, %2, %3)")
                     .arg(set).arg(product).arg(quantity));
        exec(QStringLiteral("INSERT INTO shipments (title, sender, recipient, quantity_id, date_sent, created, modified, status) "
                            "VALUES ('%1', %2, %3, %4, '%5', '%5', '%5', 0)")
                 .arg(title).arg(sender).arg(recipient).arg(set).arg(now()));
        const int id = scalar("SELECT MAX(shipment_id) FROM shipments").toInt();
        if (status > 0)
            exec(QStringLiteral("INSERT INTO shipmenthistory (shipment_id, shipmentstatus_id, created, status) "
                                "VALUES (%1, %2, '%3', 0)").arg(id).arg(status).arg(now()));
        return id;
    }

    int shipmentStatus(int shipment)
    {
        return scalar(QStringLiteral("SELECT shipmentstatus_id FROM shipmenthistory WHERE shipment_id=%1 "
                                     "ORDER BY shipmenthistory_id DESC LIMIT 1").arg(shipment)).toInt();
    }

    // The shell's user and location for the next steps.
    void at(int location)
    {
        settings()->setLocation_id(location);
        QSettings("Merovant", "Ravel").setValue("location_id", location);
        QCoreApplication::processEvents();
    }
};

} // namespace HandheldPages
