// Every QML document compiled into the program loads and instantiates
// without a warning against the real application-wide context objects.

#include "app/qmltypes.h"
#include "app/startup.h"
#include "common/logcapture.h"
#include "common/testenv.h"

#include <QApplication>
#include <QDirIterator>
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
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(f.readAll());
    if (!text.contains(QLatin1String("import QtQuick.Controls.Styles")))
        return QString();
    static const QRegularExpression root(QStringLiteral("^(\\w+)Style\\s*\\{"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = root.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

class TestQmlLoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<LogCapture> m_log;

    QQmlApplicationEngine *m_engine = nullptr;

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral(":/UI/controlstyle"));
        m_engine = new QQmlApplicationEngine(this);
        Startup::addImportPaths(m_engine);
        Startup::loadFonts();
        QVERIFY(TestEnv::createDatabase());
        Startup::createAppObjects(m_engine);
        registerModelQmlTypes();
        m_log = std::make_unique<LogCapture>(LogCapture::warnings, false);
    }

    void cleanupTestCase() { m_log.reset(); }

    void loads_data()
    {
        QTest::addColumn<QString>("url");
        QDirIterator it(QStringLiteral(":/UI"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        files.sort();
        QVERIFY(files.contains(QStringLiteral(":/UI/desktop/main.qml")));
        for (const QString &f : qAsConst(files))
            QTest::newRow(qPrintable(f.mid(2))) << QStringLiteral("qrc") + f;
    }

    void loads()
    {
        QFETCH(QString, url);
        m_log->clear();
        QQmlComponent component(m_engine);
        const QString control = controls1StyledControl(url);
        if (control.isEmpty()) {
            component.loadUrl(QUrl(url));
        } else {
            // A Controls 1 style only lives as the style of its control.
            const QString wrapper = QStringLiteral("import QtQuick 2.2\nimport QtQuick.Controls 1.4\n"
                                                   "%1 { style: Qt.createComponent(\"%2\") }\n")
                                        .arg(control, url);
            component.setData(wrapper.toUtf8(), QUrl(QStringLiteral("qrc:/UI/desktop/StyleProbe.qml")));
        }
        if (component.isLoading())
            QTRY_VERIFY(!component.isLoading());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QObject *object = component.create();
        QVERIFY2(object, qPrintable(component.errorString()));
        QCoreApplication::processEvents();
        delete object;
        QCoreApplication::processEvents();
        const QStringList warnings = m_log->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void mainDocumentIsAWindow()
    {
        QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/UI/desktop/main.qml")));
        QScopedPointer<QObject> object(component.create());
        QVERIFY(qobject_cast<QQuickWindow *>(object.data()));
    }
};

int main(int argc, char *argv[])
{
    TestEnv::isolate();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    QApplication app(argc, argv);
    TestQmlLoad tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_qmlload.moc"
