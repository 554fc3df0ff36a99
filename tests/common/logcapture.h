#pragma once
// Gathers the program's log messages, from any thread, while it exists. The
// messages go on to the handler that was installed before (the test's own
// output), debug messages too unless told otherwise. Captures may nest: each
// one sees every message.

#include <QMessageLogContext>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class LogCapture
{
public:
    // Which messages a capture keeps.
    using Filter = std::function<bool(QtMsgType type, const QMessageLogContext &context, const QString &message)>;

    // Everything but debug and info messages.
    static bool warnings(QtMsgType type, const QMessageLogContext &, const QString &)
    {
        return type != QtDebugMsg && type != QtInfoMsg;
    }

    // Warnings of the QML engine and its documents.
    static bool qmlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (!warnings(type, context, message))
            return false;
        const QLatin1String category(context.category ? context.category : "");
        return category == QLatin1String("qml") || category == QLatin1String("js")
               || message.contains(QLatin1String(".qml:")) || message.contains(QLatin1String("QQml"))
               || message.startsWith(QLatin1String("<Unknown File>")) || message.contains(QLatin1String("QML "));
    }

    // Warnings whose text contains one of `parts` (for instance the names
    // of the documents under test).
    static Filter warningsNaming(const QStringList &parts)
    {
        return [parts](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (!warnings(type, context, message))
                return false;
            for (const QString &p : parts)
                if (message.contains(p))
                    return true;
            return false;
        };
    }

    explicit LogCapture(Filter keep = {}, bool passDebugOn = true)
        : m_keep(std::move(keep))
        , m_passDebugOn(passDebugOn)
    {
        QMutexLocker lock(&chainLock());
        m_below = top();
        top() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }

    // Captures may end in any order (globals end at exit in their own order).
    ~LogCapture()
    {
        QMutexLocker lock(&chainLock());
        if (top() == this) {
            qInstallMessageHandler(m_previous);
            top() = m_below;
            return;
        }
        for (LogCapture *above = top(); above; above = above->m_below) {
            if (above->m_below == this) {
                above->m_below = m_below;
                above->m_previous = m_previous;
                return;
            }
        }
    }

    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList messages() const
    {
        QMutexLocker lock(&m_lock);
        return m_messages;
    }

    // The messages so far; the capture starts afresh.
    QStringList take()
    {
        QMutexLocker lock(&m_lock);
        QStringList out;
        out.swap(m_messages);
        return out;
    }

    void clear() { take(); }

    // The number of messages that contain `part`.
    int count(const QString &part) const
    {
        QMutexLocker lock(&m_lock);
        int n = 0;
        for (const QString &m : m_messages)
            n += m.contains(part) ? 1 : 0;
        return n;
    }

    bool contains(const QString &part) const { return count(part) > 0; }

private:
    static LogCapture *&top()
    {
        static LogCapture *t = nullptr;
        return t;
    }
    // Never destroyed: captures held by globals end after static objects.
    static QMutex &chainLock()
    {
        static QMutex *m = new QMutex(QMutex::Recursive);
        return *m;
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QMutexLocker lock(&chainLock());
        LogCapture *c = top();
        LogCapture *bottom = nullptr;
        bool passOn = true;
        for (; c; c = c->m_below) {
            if (!c->m_keep || c->m_keep(type, context, message)) {
                QMutexLocker own(&c->m_lock);
                c->m_messages << message;
            }
            if (type == QtDebugMsg && !c->m_passDebugOn)
                passOn = false;
            bottom = c;
        }
        if (passOn && bottom && bottom->m_previous)
            bottom->m_previous(type, context, message);
    }

    Filter m_keep;
    bool m_passDebugOn;
    LogCapture *m_below = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_lock;
    QStringList m_messages;
};
