// A small host page for the template builder element that binds template_id,
// json and showCancel and stores contentjson as the host pages do, on the real
// main window and application objects over a fixture database. Test classes
// hold one and call its set-up and tear-down from their own slots.

#pragma once

#include "common/logcapture.h"
#include "common/sqlhelpers.h"
#include "common/testenv.h"
#include "display/templatebuildermodel.h"
#include "../shellfixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace BuilderFixtures {


// Page text that setUpCase() writes to disk as the host. Its import of the desktop directory lets
// ElementTemplateBuilder resolve although the file itself lies in a temporary folder. The logged
// phrase is matched word for word by the saveSteps filter, so both have to change together.
inline const char *kHost = R"(import QtQuick 2.4
import "qrc:/UI/desktop"
Item {
    id: host
    property int templateId: 0
    property string doc: ""
    property bool closable: false
    property string stored: ""
    property int closed: 0
    ElementTemplateBuilder {
        objectName: "builder"
        anchors.fill: parent
        template_id: host.templateId
        json: host.doc
        showCancel: host.closable
        onContentjsonChanged: {
            console.log("host stored contentjson")
            host.stored = contentjson
        }
        onCancelled: host.closed++
    }
}
)";

// One zone of each type (and one of a type nobody knows), in this order.
inline const QStringList kTypes{"text",      "video",     "image",       "website",   "rectangle",
                         "prodtext",  "prodimage", "productlist", "camerafeed", "mystery"};

// i only staggers x, so zone 3 starts at x 130. For the unknown type the later insert replaces
// that x with 1800, and with a width of 400 the zone ends at 2200 on a board 1920 wide.
inline QJsonObject zoneOf(const QString &type, int i)
{
    QJsonObject z{{"type", type}, {"title", "Zone " + type}, {"x", 100 + i * 10}, {"y", 50}, {"width", 400}, {"height", 300}};
    if (type == "text")
        z.insert("text", "Hello");
    // reaches past the board: selecting it must not cut it
    if (type == "mystery")
        z.insert("x", 1800);
    if (type == "rectangle") {
        z.insert("colour", "#FFFF0000");
        z.insert("radius", "24px");
    }
    // items and columns are numbers while rows is a string, so a document made here carries both
    // forms of value.
    if (type == "productlist") {
        z.insert("listtype", "Related Products");
        z.insert("listlayout", "Grid");
        z.insert("items", 4);
        z.insert("columns", 2);
        z.insert("rows", "2");
    }
    return z;
}

// Zones keep the order of types, so an index into types is also the index in the zones array. Only
// layout varies; the resolution stays 1920 x 1080 even for another layout name.
inline QString document(const QStringList &types, const QString &layout = "Landscape")
{
    QJsonArray zones;
    for (int i = 0; i < types.size(); ++i)
        zones.append(zoneOf(types.at(i), i));
    QJsonObject t{{"title", "Window"}, {"resolutionWidth", 1920}, {"resolutionHeight", 1080},
                  {"layout", layout}, {"scaling", "Letterbox"}, {"zones", zones}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"template", t}}).toJson(QJsonDocument::Compact));
}

// Zone 0 at x 100, y 50, 400 x 300 on a 1920 x 1080 board.
inline QString oneZone(int width = 400)
{
    // Only the width varies, which moves the right edge: 500 by default, 100 + width in general.
    QJsonObject z{{"type", "text"}, {"title", "Only"}, {"x", 100}, {"y", 50}, {"width", width}, {"height", 300}};
    QJsonObject t{{"title", "One"}, {"resolutionWidth", 1920}, {"resolutionHeight", 1080}, {"layout", "Landscape"},
                  {"scaling", "Letterbox"}, {"zones", QJsonArray{z}}};
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"template", t}}).toJson(QJsonDocument::Compact));
}

} // namespace BuilderFixtures

// Call order: setUpCase() once, setUpTest() and tearDownTest() around each test, tearDownCase()
// last. A QVERIFY that fails in one of these helpers marks the test as failed but returns from the
// helper only, so the caller runs on.
struct BuilderHost
{
    std::unique_ptr<LogCapture> qmlWarnings;
    // The sync request and the host's storing of contentjson, in order.
    std::unique_ptr<LogCapture> saveSteps;
    ShellFixture f;
    QTemporaryDir dir;
    QUrl hostUrl;

    QQuickItem *host() const { return f.current(); }
    QObject *page(const QString &name) const { return f.inPage(name); }
    // Null when the page on top has no builder. zone(), call(), key() and select() use the result
    // unchecked, so openHost() has to have succeeded before them.
    TemplateBuilderModel *builder() const { return qobject_cast<TemplateBuilderModel *>(page("builder")); }
    QVariantMap zone(int i) const { return builder()->zones().value(i).toMap(); }
    // Direct children only. A missing item gives an empty list, which border() would then index,
    // so wait for the preview's items before asking for a border.
    QList<QQuickItem *> items(const QString &name) const
    {
        auto *item = qobject_cast<QQuickItem *>(page(name));
        return item ? item->childItems() : QList<QQuickItem *>();
    }
    // The properties are set after the push, so they reach the builder through the host's bindings
    // as changes to a live element. A QVariantMap iterates by sorted key: closable, then doc, then
    // templateId, whatever order the caller wrote.
    void openHost(const QVariantMap &properties)
    {
        f.push(hostUrl, QStringLiteral("TemplateBuilderHost"));
        QVERIFY(host());
        QCOMPARE(host()->objectName(), QString("TemplateBuilderHost"));
        for (auto it = properties.begin(); it != properties.end(); ++it)
            host()->setProperty(it.key().toUtf8().constData(), it.value());
        QCoreApplication::processEvents();
        QVERIFY(builder());
    }
    void type(const QString &field, const QString &text)
    {
        QObject *o = page(field);
        QVERIFY2(o, qPrintable(field));
        o->setProperty("text", text);
        QCoreApplication::processEvents();
    }
    // Unlike key() and select(), this handles no events after the call; the caller sees the state
    // the function itself left.
    QVariant call(const char *function, const QVariant &arg)
    {
        QVariant result;
        QMetaObject::invokeMethod(builder(), function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, arg));
        return result;
    }
    // Calls nudge directly instead of sending a key event, so the result does not depend on which
    // item has keyboard focus.
    void key(int k)
    {
        QVariant result;
        QMetaObject::invokeMethod(builder(), "nudge", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, k));
        QCoreApplication::processEvents();
    }
    void select(int i)
    {
        builder()->setActiveZone(i);
        QCoreApplication::processEvents();
    }
    // Sets a declared property of a control found by its object name.
    void set(const QString &name, const char *property, const QVariant &value)
    {
        QObject *o = page(name);
        QVERIFY2(o, qPrintable(name));
        // setProperty() returns false for a property the object does not declare, so a misspelt
        // name fails here instead of silently adding a dynamic property.
        QVERIFY2(o->setProperty(property, value), property);
        QCoreApplication::processEvents();
    }
    // border is a grouped property, an object of its own, hence the two steps to its width.
    int border(int i) const
    {
        return items("previewRect").at(i)->property("border").value<QObject *>()->property("width").toInt();
    }

    void setUpCase()
    {
        // The database comes before f.setUp(), which creates the application objects. The host
        // file is closed before its URL is used, so its text is fully on disk when the engine
        // reads it.
        QVERIFY(TestEnv::createDatabase());
        QVERIFY(dir.isValid());
        QFile file(dir.filePath("TemplateBuilderHost.qml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(BuilderFixtures::kHost);
        file.close();
        hostUrl = QUrl::fromLocalFile(file.fileName());
        f.setUp();
        qmlWarnings = std::make_unique<LogCapture>(LogCapture::warningsNaming({QStringLiteral("qrc:/UI/"), QStringLiteral("TemplateBuilderHost")}));
        // Both kinds of message go into one capture, because separate ones would lose which came
        // first.
        saveSteps = std::make_unique<LogCapture>([](QtMsgType, const QMessageLogContext &, const QString &m) {
            return m.contains(QLatin1String("AppSettings::postMessage")) || m.contains(QLatin1String("host stored contentjson"));
        });
    }

    void setUpTest()
    {
        // Settings, products and templates are rebuilt for each test, since the application
        // objects and the database outlive the window.
        TestEnv::clearSettings();
        QVERIFY(SqlTest::exec("DELETE FROM products"));
        QVERIFY(SqlTest::exec("INSERT INTO products (product_id, title, sku, price, status) VALUES (1, 'Aviator', 'AV-1', 99.5, 0)"));
        QVERIFY(SqlTest::exec("DELETE FROM templates"));
        // Template 1 holds one zone of each entry in kTypes, template 2 just three, so a test can
        // switch between documents with different zone counts.
        QVERIFY(SqlTest::exec("INSERT INTO templates (template_id, title, json, qml, defaulttemplate, status) VALUES "
                     "(1, 'Window', ?, '', 0, 0), (2, 'Three', ?, '', 0, 0)",
                     {BuilderFixtures::document(BuilderFixtures::kTypes), BuilderFixtures::document({"text", "image", "rectangle"})}));
        f.settings()->setRavelurl(QStringLiteral("http://127.0.0.1:1/"));
        f.settings()->setMultipartsync(false);
        f.settings()->setLoggedIn(true);
        f.settings()->setTemplate_product_id(1);
        f.settings()->setUser_id(3);
        // Emptied just before the window loads: warnings from loading count against this test,
        // earlier ones do not.
        qmlWarnings->clear();
        saveSteps->take();
        QVERIFY(f.loadMain());
        emit f.settings()->showHome();
    }

    void tearDownTest()
    {
        // The window goes first, so warnings raised while it is destroyed are still counted below.
        // Waiting for idle keeps a request of this test from running into the next one.
        f.closeMain();
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), 30000);
        const QStringList warnings = qmlWarnings->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void tearDownCase()
    {
        // Released in the reverse order of their creation.
        saveSteps.reset();
        qmlWarnings.reset();
    }
};
