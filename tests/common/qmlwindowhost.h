#pragma once
// A QML window made from text on an engine of its own with the program's
// import paths, for tests of single documents: created, evaluated in,
// grabbed as pixels, and checked for QML warnings after each test.

#include "app/startup.h"
#include "common/logcapture.h"

#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace WindowPixels {

// QQuickWindow::grabWindow() gives a null image with the software renderer
// on the offscreen platform (its backing store has no image to hand over);
// the screen's copy of the window's next frame is taken then.
inline QImage grab(QQuickWindow *window)
{
    QImage image = window->grabWindow();
    if (image.isNull()) {
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        window->update();
        if (!swapped.wait(10000))
            qWarning() << "the window rendered no frame";
        image = window->screen()->grabWindow(window->winId()).toImage();
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// Whether a pixel is within `tolerance` of a colour in each channel.
inline bool near(QRgb a, const QColor &b, int tolerance)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
           && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

} // namespace WindowPixels

class QmlWindowHost
{
public:
    // Once per test case: the engine and the warning capture.
    void setUp()
    {
        m_log = std::make_unique<LogCapture>(LogCapture::qmlWarnings);
        m_engine = std::make_unique<QQmlEngine>();
        Startup::addImportPaths(m_engine.get());
    }

    // After each test: destroys the window and fails on any QML warning
    // logged since the last check. Before setUp nothing was made or
    // captured: there is nothing to check.
    void checkAndClose()
    {
        m_object.reset();
        if (!m_log)
            return;
        const QStringList warnings = m_log->take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // Creates the document (a Window) in place of the last one and waits
    // until it shows; `url` names it, so relative imports resolve there.
    QQuickWindow *create(const QByteArray &qml, const QUrl &url)
    {
        QQmlComponent component(m_engine.get());
        component.setData(qml, url);
        QObject *object = component.create();
        if (!object)
            qWarning().noquote() << "QQmlComponent:" << component.errorString();
        m_object.reset(object);
        auto *window = qobject_cast<QQuickWindow *>(object);
        if (window && !QTest::qWaitForWindowExposed(window))
            qWarning() << "window not exposed";
        return window;
    }

    // Evaluates an expression in the window's scope (its ids are in reach).
    QVariant eval(const QString &expression)
    {
        QQmlExpression e(m_engine->contextForObject(m_object.get()), m_object.get(), expression);
        const QVariant v = e.evaluate();
        if (e.hasError())
            qWarning().noquote() << e.error().toString();
        return v;
    }

    QObject *object() const { return m_object.get(); }
    QQmlEngine *engine() const { return m_engine.get(); }

private:
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_object; // destroyed before its engine
};
