#pragma once
// Helpers of the shipment and order page tests: the shell, the page on top,
// its objects and the stock fixture of the movement tests.

#include "common/logcapture.h"
#include "movements/movementsfixture.h"
#include "shell/locationstockpages/pagefixture.h"
#include "shell/shellfixture.h"

#include <QSettings>

namespace MovementPages {

inline void setRight(const char *section, const char *level)
{
    TestEnv::setSetting(QString::fromLatin1(section), QString::fromLatin1(level));
}

inline void setRights(const char *level)
{
    for (const char *s : {"permissions/goodsin", "permissions/goodsout", "permissions/tags"})
        setRight(s, level);
}

// Keeps posted synchronisations from running: one is taken as under way,
// so a post only writes its debug line.
inline void holdSyncs(AppSettings *settings)
{
    settings->setRavelurl(QStringLiteral("http://127.0.0.1:9/"));
    settings->setMultipartsync(false);
    settings->setIsWaiting(true);
    settings->setIsSyncing(true);
}

// The debug lines of synchronisation requests.
inline bool syncPosts(QtMsgType, const QMessageLogContext &, const QString &message)
{
    return message.startsWith(QLatin1String("AppSettings::postMessage:")) && message.contains(QLatin1String("sync"));
}

// The current page of the shell and what lives in it.
struct Pages
{
    ShellFixture &f;

    QQuickItem *page() const { return f.current(); }
    QVariant eval(const QString &expression) const { return PageFixture::eval(page(), expression); }
    QObject *item(const char *name) const { return f.inPage(QString::fromLatin1(name)); }
    bool shown(const char *name) const
    {
        QObject *o = item(name);
        return o && o->property("visible").toBool();
    }
    QString text(const char *name) const { return PageFixture::text(page(), name); }
    void click(const char *name) const { ShellFixture::click(item(name)); }
    void confirm(const char *popup) const
    {
        QObject *o = item(popup);
        QVERIFY2(o, popup);
        QVERIFY2(o->property("visible").toBool(), popup);
        ShellFixture::click(o, "confirmed");
    }
    void push(const char *document, const QVariantMap &properties) const
    {
        PageFixture::push(f, QStringLiteral("qrc:/UI/desktop/%1").arg(QString::fromLatin1(document)), properties);
    }
    // Whether the page on top was made from a document and has come in.
    bool is(const char *document) const
    {
        return page() && !f.stack()->property("busy").toBool()
               && QString::fromLatin1(page()->metaObject()->className()).startsWith(QLatin1String(document));
    }
    bool settled() const { return !f.stack()->property("busy").toBool(); }
    QString alert() const
    {
        QObject *o = item("alert");
        return o ? o->property("message").toString() : QStringLiteral("no alert");
    }
};

} // namespace MovementPages
