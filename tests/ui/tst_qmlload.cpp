// Every QML document compiled into the program loads and instantiates
// without a warning against the real application-wide context objects.

#include "app/core/webviews.h"
#include "app/qmltypes.h"
#include "app/startup.h"
#include "common/logcapture.h"
#include "common/testenv.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtWebEngine>

#include <memory>

// The control a Controls 1 style document styles ("ButtonStyle" -> "Button"),
// or empty for any other document.
static QString controls1StyledControl(const QString &url)
{
    QFile f(url.mid(3)); // "qrc:/..." -> ":/..."
    // An unreadable document counts as no style; loads() then loads it directly and reports the
    // component's error.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(f.readAll());
    if (!text.contains(QLatin1String("import QtQuick.Controls.Styles")))
        return QString();
    // MultilineOption lets ^ match at the start of any line, so the root is found below the
    // imports, while indented nested objects are passed over.
    static const QRegularExpression root(QStringLiteral("^(\\w+)Style\\s*\\{"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = root.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The root type of a document ("Rectangle", "QtObject").
static QString rootType(const QString &url)
{
    QFile f(url.mid(3));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    static const QRegularExpression root(QStringLiteral("^(\\w+)\\s*\\{"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = root.match(QString::fromUtf8(f.readAll()));
    return m.hasMatch() ? m.captured(1) : QString();
}

// Handheld documents are pages of the handheld window, which gives them
// the names they read through the document scope; windows and objects that
// are no items load on their own.
static bool handheldPage(const QString &url)
{
    // Drawer documents and the window itself are loaded directly by loads(), not pushed as pages.
    if (!url.startsWith(QLatin1String("qrc:/UI/mobile/")) || url.startsWith(QLatin1String("qrc:/UI/mobile/drawer/"))
        || url == QLatin1String("qrc:/UI/mobile/main.qml"))
        return false;
    static const QStringList bare{QStringLiteral("QtObject"), QStringLiteral("TableViewColumn"),
                                  QStringLiteral("TextFieldStyle"), QStringLiteral("Component")};
    // A document whose root can't be read has an empty root type, which is not in the list, so it
    // is treated as a page.
    return !bare.contains(rootType(url));
}

// Each document under :/UI becomes one row of loads(). Handheld pages are wrapped and pushed on
// one shared handheld window, Controls 1 styles are attached to their control, and the rest are
// created directly. In each case the captured log must be empty at the end, so it is cleared
// before a document is tried and read after the document is gone.
class TestQmlLoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<LogCapture> m_log;

    QQmlApplicationEngine *m_engine = nullptr;
    // Created by the first handheld page and reused for later ones, as loading the whole window
    // for every row isn't needed; deleted in cleanupTestCase().
    QObject *m_handheld = nullptr;
    QTemporaryDir m_pages;

    // Pushes a page holding the document onto the handheld window's page
    // stack and pops it.
    void pushOnHandheld(const QString &document)
    {
        // The base name doubles as the QML type name: "qrc:/UI/mobile/Foo.qml" gives a wrapper
        // PageFoo.qml whose Item contains "Foo {}". The directory import in the wrapper is what
        // makes Foo known there.
        const QString name = QFileInfo(document).completeBaseName();
        const QString path = m_pages.path() + QStringLiteral("/Page") + name + QStringLiteral(".qml");
        QFile wrapper(path);
        QVERIFY(wrapper.open(QIODevice::WriteOnly));
        wrapper.write(QStringLiteral("import QtQuick 2.0\nimport \"qrc:/UI/mobile\"\nItem {\n    %1 {}\n}\n")
                       .arg(name)
                       .toUtf8());
        // Closing flushes the text to disk before the engine reads the file.
        wrapper.close();
        const QUrl url = QUrl::fromLocalFile(path);
        if (!m_handheld) {
            QQmlComponent window(m_engine, QUrl(QStringLiteral("qrc:/UI/mobile/main.qml")));
            m_handheld = window.create();
            QVERIFY2(m_handheld, qPrintable(window.errorString()));
            QCoreApplication::processEvents();
            // Messages from the window's own start are dropped so they aren't blamed on the first
            // page; mainDocumentIsAWindow() checks the window for warnings.
            m_log->clear();
        }
        QObject *stack = m_handheld->findChild<QObject *>(QStringLiteral("stackView"));
        QVERIFY(stack);
        QVariant page;
        // "immediate" skips the transition, so the push is complete when the depth is checked
        // below.
        const QVariantMap description{{"item", QUrl(url)}, {"properties", QVariantMap{{"objectName", "Probe"}}},
                                      {"immediate", true}};
        QMetaObject::invokeMethod(stack, "push", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, QVariant(description)));
        QCoreApplication::processEvents();
        QVERIFY2(qvariant_cast<QObject *>(page), "the page was not created");
        // The window's initial page plus this one. A page left behind by an earlier row would make
        // it 3.
        QCOMPARE(stack->property("depth").toInt(), 2);
        QVariant popped;
        const QVariantMap immediate{{"immediate", true}};
        // Popping brings the stack back to its initial page, which the depth check of the next row
        // relies on. Events are then processed so that late warnings reach the log before loads()
        // reads it.
        QMetaObject::invokeMethod(stack, "pop", Q_RETURN_ARG(QVariant, popped), Q_ARG(QVariant, QVariant(immediate)));
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral(":/UI/controlstyle"));
        // The test machine may run as root: the documents load with their web
        // views (display mode's notice in their place has its own test).
        WebViews::forceForTests(1);
        // A child of the test object, so it outlives the documents and the handheld window.
        m_engine = new QQmlApplicationEngine(this);
        Startup::addImportPaths(m_engine);
        Startup::loadFonts();
        // Documents load as for a user without rights: nothing they start
        // on completion writes.
        QSettings(QStringLiteral("Merovant"), QStringLiteral("Ravel")).remove(QStringLiteral("permissions"));
        QVERIFY(TestEnv::createDatabase());
        Startup::createAppObjects(m_engine);
        registerModelQmlTypes();
        m_log = std::make_unique<LogCapture>(LogCapture::warnings, false);
    }

    void cleanupTestCase()
    {
        // Must happen while the engine exists. The pointer is null if no handheld page was run,
        // which delete accepts.
        delete m_handheld;
        m_log.reset();
    }

    void loads_data()
    {
        QTest::addColumn<QString>("url");
        // Walks the resources compiled into the program, so a new document gets its row without a
        // change here.
        QDirIterator it(QStringLiteral(":/UI"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        files.sort();
        // Guards against a listing that came up empty or lacks the desktop documents, which would
        // leave little or nothing to test.
        QVERIFY(files.contains(QStringLiteral(":/UI/desktop/main.qml")));
        // ":/UI/desktop/main.qml" becomes the row "UI/desktop/main.qml" with the url
        // "qrc:/UI/desktop/main.qml".
        for (const QString &f : qAsConst(files))
            QTest::newRow(qPrintable(f.mid(2))) << QStringLiteral("qrc") + f;
    }

    void loads()
    {
        QFETCH(QString, url);
        m_log->clear();
        if (handheldPage(url)) {
            pushOnHandheld(url);
            const QStringList warnings = m_log->take();
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
            return;
        }
        QQmlComponent component(m_engine);
        const QString control = controls1StyledControl(url);
        if (control.isEmpty()) {
            component.loadUrl(QUrl(url));
        } else {
            // A Controls 1 style only lives as the style of its control.
            const QString wrapper = QStringLiteral("import QtQuick 2.2\nimport QtQuick.Controls 1.4\n"
                                                   "%1 { style: Qt.createComponent(\"%2\") }\n")
                                        .arg(control, url);
            // The URL is the base for resolving names in the wrapper text, as if it stood in the
            // desktop directory; no file of that name is read.
            component.setData(wrapper.toUtf8(), QUrl(QStringLiteral("qrc:/UI/desktop/StyleProbe.qml")));
        }
        // Loading may finish asynchronously; QTRY_VERIFY runs the event loop while it waits.
        if (component.isLoading())
            QTRY_VERIFY(!component.isLoading());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QObject *object = component.create();
        QVERIFY2(object, qPrintable(component.errorString()));
        // Events are processed once with the object alive and again after its deletion, so
        // warnings from queued work and from teardown count too.
        QCoreApplication::processEvents();
        delete object;
        QCoreApplication::processEvents();
        const QStringList warnings = m_log->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void mainDocumentIsAWindow_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("desktop") << QStringLiteral("qrc:/UI/desktop/main.qml");
        QTest::newRow("handheld") << QStringLiteral("qrc:/UI/mobile/main.qml");
        QTest::newRow("drawer") << QStringLiteral("qrc:/main.qml");
    }

    void mainDocumentIsAWindow()
    {
        QFETCH(QString, url);
        m_log->clear();
        QQmlComponent component(m_engine, QUrl(url));
        QScopedPointer<QObject> object(component.create());
        // The cast gives null both for a failed creation and for a root that is no window, so one
        // check covers the two.
        QVERIFY2(qobject_cast<QQuickWindow *>(object.data()), qPrintable(component.errorString()));
        QCoreApplication::processEvents();
        // Destroyed before the log is read, so that warnings during teardown fail the test as
        // well.
        object.reset();
        const QStringList warnings = m_log->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

// Written out because the calls before QApplication must come first: Qt requires context sharing
// to be set, and QtWebEngine to be initialized, before the application object exists.
int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    Startup::prepareWebView();
    QApplication app(argc, argv);
    TestQmlLoad tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_qmlload.moc"
