#include "credentialstore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <utility>

#include <qt5keychain/keychain.h>

namespace {

int g_timeoutMs = 5000;
bool g_available = true;
bool g_reported = false;

// Jobs whose wait ended before the store answered. The secret service may
// still call back into them, so they live on until they finish and delete
// themselves; while one is left, the store counts as not answering.
QSet<QKeychain::Job *> &lateJobs()
{
    static QSet<QKeychain::Job *> jobs;
    return jobs;
}

// The last write (a secret) or removal (a null text) asked for a key while
// a late job was left: made once the store has answered them all, so that
// a late write never outlasts a later removal.
QHash<QString, QString> &laterChanges()
{
    static QHash<QString, QString> changes;
    return changes;
}

QKeychain::Job *newJob(const QString &key, const QString &secret)
{
    QKeychain::Job *job = nullptr;
    if (secret.isNull()) {
        auto *remove = new QKeychain::DeletePasswordJob(CredentialStore::service());
        remove->setKey(key);
        job = remove;
    } else {
        auto *write = new QKeychain::WritePasswordJob(CredentialStore::service());
        write->setKey(key);
        write->setTextData(secret);
        job = write;
    }
    job->setAutoDelete(true);
    return job;
}

void makeLaterChanges();

void lateJobFinished(QKeychain::Job *job)
{
    lateJobs().remove(job);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        qWarning() << "CredentialStore: a late answer of the credential store:" << job->errorString();
    if (lateJobs().isEmpty())
        makeLaterChanges();
}

// Started without a wait: each is a late job until it finishes.
void makeLaterChanges()
{
    const QHash<QString, QString> changes = std::exchange(laterChanges(), {});
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        QKeychain::Job *job = newJob(it.key(), it.value());
        lateJobs().insert(job);
        QObject::connect(job, &QKeychain::Job::finished, job, &lateJobFinished);
        job->start();
    }
}

bool notAnswering()
{
    if (lateJobs().isEmpty())
        return false;
    g_available = false;
    qWarning() << "CredentialStore: the credential store has not answered an earlier request; not asked again";
    return true;
}

// Runs a keychain job (created with new) and waits for it, bounded. A job
// that does not answer in time is left to finish on its own.
bool runJob(QKeychain::Job *job, const char *what, QString *text = nullptr)
{
    job->setAutoDelete(true);
    bool finished = false;
    QKeychain::Error err = QKeychain::NoError;
    QString errorString;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
        finished = true;
        err = done->error();
        errorString = done->errorString();
        if (text) {
            if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
                *text = read->textData();
        }
        loop.quit();
    });
    QTimer::singleShot(g_timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (g_timeoutMs > 0) {
        if (!finished)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        // No wait: the request goes out, its answer comes later.
        QCoreApplication::sendPostedEvents(job, QEvent::MetaCall);
    }

    if (!finished) {
        lateJobs().insert(job);
        QObject::connect(job, &QKeychain::Job::finished, job, &lateJobFinished);
        g_available = false;
        if (!g_reported)
            qWarning() << "CredentialStore: the credential store did not answer; secrets are not stored";
        g_reported = true;
        return false;
    }
    if (err == QKeychain::NoError) {
        g_available = true;
        return true;
    }
    if (err == QKeychain::EntryNotFound) {
        g_available = true;
        return false;
    }
    g_available = !(err == QKeychain::NoBackendAvailable || err == QKeychain::NotImplemented
                    || err == QKeychain::OtherError);
    if (!g_reported || g_available)
        qWarning() << "CredentialStore:" << what << "failed:" << errorString
                   << (g_available ? "" : "- secrets are not stored");
    if (!g_available)
        g_reported = true;
    return false;
}

} // namespace

namespace CredentialStore {

QString g_service = QStringLiteral("Ravel");

QString service()
{
    return g_service;
}

void setService(const QString &name)
{
    g_service = name;
}

void setTimeout(int ms)
{
    g_timeoutMs = ms;
}

bool write(const QString &key, const QString &secret)
{
    if (secret.isEmpty())
        return remove(key) || g_available;
    if (notAnswering()) {
        laterChanges().insert(key, secret);
        return false;
    }
    return runJob(newJob(key, secret), "write");
}

QString read(const QString &key, bool *ok)
{
    QString text;
    bool done = false;
    if (!notAnswering()) {
        auto *job = new QKeychain::ReadPasswordJob(service());
        job->setKey(key);
        done = runJob(job, "read", &text);
    }
    if (ok)
        *ok = done;
    return done ? text : QString();
}

bool remove(const QString &key)
{
    if (notAnswering()) {
        laterChanges().insert(key, QString());
        return false;
    }
    return runJob(newJob(key, QString()), "delete");
}

bool available()
{
    return g_available;
}

bool answering()
{
    return lateJobs().isEmpty();
}

} // namespace CredentialStore
