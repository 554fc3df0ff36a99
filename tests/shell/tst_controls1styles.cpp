// The two Controls 1 styles for text fields and buttons, applied to real
// controls (a style cannot be created on its own).

#include "app/style.h"
#include "common/logcapture.h"
#include "common/testenv.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QColor>
#include <QQuickItem>

#include <memory>

class TestControls1Styles : public QObject
{
    Q_OBJECT

    std::unique_ptr<LogCapture> m_log;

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

    // The border colour of the style's background frame (100x24) under `field`.
    static QColor frameColour(QObject *field)
    {
        const auto items = field->findChildren<QQuickItem *>();
        for (QQuickItem *item : items) {
            if (!QByteArray(item->metaObject()->className()).startsWith("QQuickRectangle") || item->implicitWidth() != 100
                || item->implicitHeight() != 24)
                continue;
            if (auto *border = item->property("border").value<QObject *>())
                return border->property("color").value<QColor>();
        }
        return QColor();
    }

private slots:
    void initTestCase()
    {
        m_engine.rootContext()->setContextProperty("appstyle", &m_style);
        m_log = std::make_unique<LogCapture>(LogCapture::warnings, false);
    }
    void cleanupTestCase() { m_log.reset(); }
    void init() { m_log->clear(); }

    qreal buttonHeight(const QByteArray &size)
    {
        QScopedPointer<QObject> button(create("Button { text: \"Log In\"; style: ElementButtonStyle { size: \"" + size +
                                              "\" } }"));
        auto *item = qobject_cast<QQuickItem *>(button.data());
        return item ? item->implicitHeight() : -1;
    }

    // A large button's label is a row of the window's height (72 at
    // 1920x1080), any other size's 30: the buttons differ by exactly that.
    void buttonSizes_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("tallerThanMedium");
        QTest::newRow("large") << "large" << 72 - 30;
        QTest::newRow("medium") << "medium" << 0;
        QTest::newRow("case matters") << "Large" << 0;
        QTest::newRow("unknown") << "huge" << 0;
    }

    void buttonSizes()
    {
        QFETCH(QString, size);
        QFETCH(int, tallerThanMedium);
        const qreal medium = buttonHeight("medium");
        QVERIFY(medium >= 30);
        QCOMPARE(buttonHeight(size.toUtf8()) - medium, qreal(tallerThanMedium));
        QVERIFY2(m_log->messages().isEmpty(), qPrintable(m_log->messages().join('\n')));
    }

    // The frame turns red while the field is in error, and back.
    void textFieldFrameFollowsError()
    {
        QScopedPointer<QObject> field(create("TextField { property bool wrong: false; "
                                             "style: ElementTextFieldStyle { error: wrong } }"));
        QVERIFY(field);
        QCOMPARE(frameColour(field.data()), QColor("#333"));
        field->setProperty("wrong", true);
        QCoreApplication::processEvents();
        QCOMPARE(frameColour(field.data()), QColor("red"));
        field->setProperty("wrong", false);
        QCoreApplication::processEvents();
        QCOMPARE(frameColour(field.data()), QColor("#333"));
        QVERIFY2(m_log->messages().isEmpty(), qPrintable(m_log->messages().join('\n')));
    }
};

RAVEL_TEST_MAIN(TestControls1Styles)
#include "tst_controls1styles.moc"
