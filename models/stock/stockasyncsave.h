#pragma once
// One save at a time on a worker thread for a model: the busy flag, the
// running task and its watcher. The model's job posts what it changes back
// to the model's thread through a Post and calls ended() from the post that
// delivers its outcome, so that a page may start the next save from the
// outcome signal. The destructor waits for a running save.

#include <QFuture>
#include <QFutureWatcher>
#include <QMutex>
#include <QObject>

#include <functional>

class StockAsyncSave
{
public:
    // Runs a function on the model's thread.
    using Post = std::function<void(std::function<void()>)>;
    using Job = std::function<void(const Post &post)>;

    // `owner` receives the posts; `className` names it in the log.
    StockAsyncSave(QObject *owner, const char *className);
    ~StockAsyncSave();

    // Post that runs the function at once, for a save on the calling thread.
    static Post direct();

    // Calls `slot` of the owner when the task has returned.
    template<typename Owner>
    void onFinished(Owner *owner, void (Owner::*slot)())
    {
        QObject::connect(&m_watcher, &QFutureWatcher<void>::finished, owner, slot);
    }

    // Starts the job on a worker thread; false (nothing started) while the
    // last save is still running.
    bool start(const Job &job);
    // The running save has delivered its outcome.
    void ended();
    // The task has returned.
    void complete();
    // Blocks until the running task has returned.
    void wait();

private:
    QObject *m_owner;
    const char *m_className;
    bool m_busy = false;
    bool m_ended = false;
    QMutex m_mutex;
    QFuture<void> m_future;
    QFutureWatcher<void> m_watcher;
};
