#include "models/stock/stockasyncsave.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

StockAsyncSave::StockAsyncSave(QObject *owner, const char *className)
    : m_owner(owner), m_className(className)
{
}

StockAsyncSave::~StockAsyncSave()
{
    wait();
}

StockAsyncSave::Post StockAsyncSave::direct()
{
    return [](std::function<void()> fn) { fn(); };
}

bool StockAsyncSave::start(const Job &job)
{
    const QString name = QLatin1String(m_className);
    qDebug().noquote() << name + QLatin1String("::asyncSave called");
    {
        QMutexLocker lock(&m_mutex);
        // The last save has delivered its outcome and only the watcher's
        // notice is on its way: the task is returning, not running.
        if (m_busy && m_ended) {
            lock.unlock();
            m_future.waitForFinished();
            lock.relock();
            m_busy = false;
        }
        if (m_busy) {
            qDebug().noquote() << name + QLatin1String("::asyncSave busy");
            return false;
        }
        qDebug().noquote() << name + QLatin1String("::asyncSave not busy");
        m_busy = true;
        m_ended = false;
    }
    QObject *owner = m_owner;
    const Post post = [owner](std::function<void()> fn) {
        QMetaObject::invokeMethod(owner, std::move(fn), Qt::QueuedConnection);
    };
    m_future = QtConcurrent::run([job, post]() { job(post); });
    m_watcher.setFuture(m_future);
    return true;
}

void StockAsyncSave::ended()
{
    QMutexLocker lock(&m_mutex);
    m_ended = true;
}

void StockAsyncSave::complete()
{
    QMutexLocker lock(&m_mutex);
    m_busy = false;
}

void StockAsyncSave::wait()
{
    m_future.waitForFinished();
}
