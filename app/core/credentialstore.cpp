#include "credentialstore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <qt5keychain/keychain.h>

namespace {

constexpr int kTimeoutMs = 5000;
bool g_available = true;
bool g_reported = false;

// Runs a keychain job to completion in a local event loop.
bool runJob(QKeychain::Job *job, const char *what)
{
    job->setAutoDelete(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!finished) {
        g_available = false;
        if (!g_reported)
            qWarning() << "CredentialStore: the credential store did not answer; secrets are not stored";
        g_reported = true;
        return false;
    }
    const auto err = job->error();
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
        qWarning() << "CredentialStore:" << what << "failed:" << job->errorString()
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

bool write(const QString &key, const QString &secret)
{
    if (secret.isEmpty())
        return remove(key) || g_available;
    QKeychain::WritePasswordJob job(service());
    job.setKey(key);
    job.setTextData(secret);
    return runJob(&job, "write");
}

QString read(const QString &key, bool *ok)
{
    QKeychain::ReadPasswordJob job(service());
    job.setKey(key);
    const bool done = runJob(&job, "read");
    if (ok)
        *ok = done;
    return done ? job.textData() : QString();
}

bool remove(const QString &key)
{
    QKeychain::DeletePasswordJob job(service());
    job.setKey(key);
    return runJob(&job, "delete");
}

bool available()
{
    return g_available;
}

} // namespace CredentialStore
