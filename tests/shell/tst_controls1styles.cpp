// The two Controls 1 styles for text fields and buttons, applied to real
// controls (a style cannot be created on its own).

#include "app/style.h"
#include "common/testenv.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

namespace {
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;
void collect(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << msg;
    if (g_previous && type != QtDebugMsg)
        g_previous(type, ctx, msg);
}
} // namespace

class TestControls1Styles : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    Style m_style{QSize(1920, 1080)};

    QObject *create(const QByteArray &body)
    {
        const QByteArray qml = "import QtQuick 2.2\nimport QtQuick.Controls 1.3\nimport \"qrc:/UI/desktop\"\n" + body;
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/UI/desktop/Probe.qml")));
        QObject *o = component.create();
        if (!o)
            qWarning() << component.errorString();
        QCoreApplication::processEvents();
        return o;
    }

private slots:
    void initTestCase()
    {
        m_engine.rootContext()->setContextProperty("appstyle", &m_style);
        g_previous = qInstallMessageHandler(collect);
    }
    void cleanupTestCase() { qInstallMessageHandler(g_previous); }
    void init() { g_warnings.clear(); }

    void buttonSizes_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("labelHeight");
        QTest::newRow("large") << "large" << 72;
        QTest::newRow("medium") << "medium" << 30;
        QTest::newRow("case matters") << "Large" << 30;
    }

    void buttonSizes()
    {
        QFETCH(QString, size);
        QFETCH(int, labelHeight);
        QScopedPointer<QObject> button(create("Button { text: \"Log In\"; style: ElementButtonStyle { size: \"" +
                                              size.toUtf8() + "\" } }"));
        QVERIFY(button);
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
        // the label sets the button's implicit height
        QVERIFY(qobject_cast<QQuickItem *>(button.data())->implicitHeight() >= labelHeight);
    }

    void textFieldFrameFollowsError()
    {
        QScopedPointer<QObject> field(create("TextField { property bool wrong: false; "
                                             "style: ElementTextFieldStyle { error: wrong } }"));
        QVERIFY(field);
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
        field->setProperty("wrong", true);
        QCoreApplication::processEvents();
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join('\n')));
    }
};

RAVEL_TEST_MAIN(TestControls1Styles)
#include "tst_controls1styles.moc"
