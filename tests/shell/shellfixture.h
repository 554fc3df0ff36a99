#pragma once
// The desktop main window loaded as start-up loads it, against the real
// application-wide objects, with helpers to reach its pages.

#include "app/appsettings.h"
#include "app/qmltypes.h"
#include "app/startup.h"
#include "common/testenv.h"
#include "sync/networkaccess.h"
#include "sync/ravelsynccontroller.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest/QtTest>

class ShellFixture
{
public:
    // Creates the engine and the application-wide objects once.
    void setUp()
    {
        if (m_engine)
            return;
        QQuickStyle::setStyle(QStringLiteral(":/UI/controlstyle"));
        m_engine = new QQmlApplicationEngine;
        Startup::addImportPaths(m_engine);
        Startup::loadFonts();
        m_objects = Startup::createAppObjects(m_engine);
        Startup::registerTypes();
        registerQmlTypes();
        registerReaderQmlTypes();
        registerModelQmlTypes();
        // Pictures are fetched as the program fetches them: through the
        // disk cache, answering the Ravel server's challenges.
        static RavelNetworkAccessManagerFactory factory;
        m_engine->setNetworkAccessManagerFactory(&factory);
    }

    AppSettings *settings() const { return m_objects.appsettings; }
    // No message of either path in flight, nor one waiting for its second.
    bool idle() const
    {
        return !settings()->isWaiting() && !settings()->isSyncing() && !settings()->synccontroller()->processing()
               && settings()->synccontroller()->operation().isEmpty();
    }
    RavelController *reader() const { return m_objects.reader; }
    QQmlApplicationEngine *engine() const { return m_engine; }

    // Loads a fresh main window (the desktop's unless another main document
    // is given); the previous one is destroyed.
    QQuickWindow *loadMain(const QString &document = QString::fromLatin1(Startup::desktopMain()))
    {
        closeMain();
        QQmlComponent component(m_engine, QUrl(document));
        QObject *object = component.create();
        if (!object) {
            qWarning() << component.errorString();
            return nullptr;
        }
        m_window = qobject_cast<QQuickWindow *>(object);
        // The home page's sync each minute would meet a slow test at any
        // step: a test sends its syncs itself.
        if (QObject *homeSync = named(QStringLiteral("homesync")))
            homeSync->setProperty("running", false);
        QCoreApplication::processEvents();
        return m_window;
    }

    void closeMain()
    {
        delete m_window;
        m_window = nullptr;
        QCoreApplication::processEvents();
    }

    QQuickWindow *window() const { return m_window; }

    QObject *named(const QString &objectName) const
    {
        return m_window ? m_window->findChild<QObject *>(objectName) : nullptr;
    }

    QQuickItem *stack() const { return qobject_cast<QQuickItem *>(named(QStringLiteral("stackView"))); }
    int depth() const { return QQmlProperty::read(stack(), QStringLiteral("depth")).toInt(); }
    QQuickItem *current() const
    {
        return qvariant_cast<QQuickItem *>(QQmlProperty::read(stack(), QStringLiteral("currentItem")));
    }
    QString currentName() const { return current() ? current()->objectName() : QString(); }

    // The page at a depth of the stack (0 the first).
    QString nameAt(int index) const
    {
        QVariant item;
        QMetaObject::invokeMethod(stack(), "get", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, index),
                                  Q_ARG(QVariant, true));
        QObject *o = qvariant_cast<QObject *>(item);
        return o ? o->objectName() : QString();
    }

    // Pushes a page without a transition; returns the page on top then.
    QQuickItem *push(const QUrl &url, const QVariantMap &properties)
    {
        QVariant result;
        const QVariantMap description{{"item", url}, {"properties", properties}, {"immediate", true}};
        QMetaObject::invokeMethod(stack(), "push", Q_RETURN_ARG(QVariant, result),
                                  Q_ARG(QVariant, QVariant(description)));
        QCoreApplication::processEvents();
        return current();
    }
    QQuickItem *push(const QUrl &url, const QString &objectName)
    {
        return push(url, QVariantMap{{"objectName", objectName}});
    }

    // Pops every page above the bottom one without transitions; with
    // deletePopped the popped pages are destroyed at once.
    void popToBottom(bool deletePopped = false)
    {
        QVariant result;
        while (depth() > 1) {
            QMetaObject::invokeMethod(stack(), "pop", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, QVariant(QVariantMap{{"immediate", true}})));
            QCoreApplication::processEvents();
        }
        if (deletePopped)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QVariant call(QObject *target, const char *function, const QVariant &arg = QVariant())
    {
        // an invalid argument arrives as undefined
        QVariant result;
        if (!QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, arg)))
            QMetaObject::invokeMethod(target, function, Q_RETURN_ARG(QVariant, result));
        QCoreApplication::processEvents();
        return result;
    }

    // Finds an object by name inside the current page (also the items
    // that repeaters and loaders made).
    QObject *inPage(const QString &objectName) const
    {
        return find(current(), objectName);
    }

    static QObject *find(QQuickItem *root, const QString &objectName)
    {
        if (!root)
            return nullptr;
        if (QObject *o = root->findChild<QObject *>(objectName))
            return o;
        const auto children = root->childItems();
        for (QQuickItem *child : children) {
            if (child->objectName() == objectName)
                return child;
            if (QObject *o = find(child, objectName))
                return o;
        }
        return nullptr;
    }

    QString loadingMessage() const
    {
        return QQmlProperty::read(named(QStringLiteral("loading")), QStringLiteral("message")).toString();
    }

    // Clicks a Controls 1 button or emits a tile's tap.
    static void click(QObject *button, const char *signal = "clicked")
    {
        QVERIFY2(button, "no such control");
        QMetaObject::invokeMethod(button, signal);
        QCoreApplication::processEvents();
    }

    // How shoot() takes its picture: the window as it is (a live page whose
    // timers run on), or once it is still.
    enum Shot { AsIs, Still };

    // Whether nothing in the window is on its way: no popup opening or
    // closing, no page transition, no picture loading and no chart drawing
    // itself in.
    static bool still(QQuickWindow *window)
    {
        const auto objects = window->findChildren<QObject *>();
        for (QObject *o : objects) {
            if (o->inherits("QQuickPopup")) {
                if (o->property("visible").toBool() && !o->property("opened").toBool())
                    return false;
            } else if (o->inherits("QQuickImageBase")) {
                if (o->property("status").toInt() == 2) // Image.Loading
                    return false;
            } else if (o->metaObject()->indexOfProperty("chartAnimationProgress") >= 0) {
                if (o->property("chartAnimationProgress").toReal() < 1.0)
                    return false;
            } else if (QString::fromLatin1(o->metaObject()->className()).contains(QLatin1String("StackView"))) {
                if (o->property("busy").toBool())
                    return false;
            }
        }
        return true;
    }

    // Whether the window drew a new frame, its items polished (laid out)
    // for it.
    static bool drawn(QQuickWindow *window)
    {
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        window->update();
        return swapped.wait(10000);
    }

    // A picture of the window as it is now; null when none comes.
    static QImage frame(QQuickWindow *window)
    {
        QImage image = window->grabWindow();
        // The software renderer on the offscreen platform hands over no
        // image: take the screen's copy of the next frame drawn.
        if (image.isNull() && drawn(window))
            image = window->screen()->grabWindow(window->winId()).toImage();
        return image;
    }

    // Saves a picture of the window as <name>.png in the test's screenshots
    // folder and in RAVEL_SCREENSHOT_DIR when set. A Still shot waits until
    // the window is still and two frames in a row look the same (the
    // style's fades have ended).
    static void shoot(QQuickWindow *window, const QString &name, Shot shot = AsIs)
    {
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (shot == Still && !QTest::qWaitFor([window] { return still(window); }, 30000))
            qInfo() << "still moving:" << name;
        QImage image = frame(window);
        for (int i = 0; shot == Still && i < 100 && !image.isNull(); ++i) {
            const QImage next = frame(window);
            if (next == image)
                break;
            image = next;
        }
        if (image.isNull()) {
            const QSharedPointer<QQuickItemGrabResult> result = window->contentItem()->grabToImage();
            if (result) {
                QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
                if (ready.wait(10000))
                    image = result->image();
            }
        }
        if (image.isNull()) {
            qInfo() << "no screenshot on this platform:" << name;
            return;
        }
        QStringList dirs{TestEnv::root() + QStringLiteral("/screenshots")};
        const QString extra = qEnvironmentVariable("RAVEL_SCREENSHOT_DIR");
        if (!extra.isEmpty())
            dirs << extra;
        for (const QString &dir : qAsConst(dirs)) {
            QDir().mkpath(dir);
            const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
            QVERIFY(image.save(path));
            qInfo().noquote() << "screenshot" << path;
        }
    }

private:
    QQmlApplicationEngine *m_engine = nullptr;
    Startup::AppObjects m_objects;
    QQuickWindow *m_window = nullptr;
};

// Whether the object is an item that shows.
inline bool shown(QObject *o)
{
    auto *item = qobject_cast<QQuickItem *>(o);
    return item && item->isVisible();
}

// Whether every report model below root has its figures (dataready).
inline bool figuresReady(QObject *root)
{
    if (!root)
        return false;
    const auto objects = root->findChildren<QObject *>();
    for (QObject *o : objects) {
        if (o->metaObject()->indexOfProperty("dataready") >= 0 && !o->property("dataready").toBool())
            return false;
    }
    return true;
}

// Every item below root with that object name, depth first.
inline QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    const auto children = root->childItems();
    for (QQuickItem *child : children) {
        if (child->objectName() == name)
            found << child;
        found << itemsNamed(child, name);
    }
    return found;
}

// The shown items below a view (a flickable) with that object name that lie
// at least partly inside it.
inline QList<QQuickItem *> itemsInView(QQuickItem *view, const QString &name)
{
    QList<QQuickItem *> found;
    const QRectF area(0, 0, view->width(), view->height());
    for (QQuickItem *item : itemsNamed(view, name)) {
        if (item->isVisible() && item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height())).intersects(area))
            found << item;
    }
    return found;
}
