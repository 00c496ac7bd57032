/*
 * Runs each QtKeychain job to completion so that the asynchronous library looks synchronous to
 * callers. The public methods build a job for one service, prepared() adds the account as its key,
 * and runBlocking() starts it and spins a local event loop until the answer or the deadline. Other
 * queued events are still handled during that wait, so code outside a call may run before it
 * returns.
 */
#include "platform/x11/SecretServiceKeychain.h"

#include "platform/x11/X11Log.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace quillbox {

namespace {

/// Starts \a job and waits for it. False on an error or a timeout; a job
/// that timed out is left to delete itself whenever the store answers.
bool runBlocking(std::unique_ptr<QKeychain::Job> job, std::chrono::milliseconds timeout, const char *what,
    QString *password = nullptr, QKeychain::Error *error = nullptr)
{
    // A job deletes itself after finishing by default, which would free it a second time behind
    // the unique_ptr.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    const auto connection = QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start(); quit() has no effect on a loop not yet running, so exec()
    // would then sit out the whole timeout.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The lambda refers to locals of this call, and a job that timed out outlives them.
    QObject::disconnect(connection);

    if (!finished) {
        qCWarning(lcX11, "keyring %s timed out", what);
        job.release()->setAutoDelete(true);
        return false;
    }
    if (error)
        *error = job->error();
    if (job->error() != QKeychain::NoError) {
        // EntryNotFound is the normal answer for a store without a password.
        if (job->error() != QKeychain::EntryNotFound)
            qCWarning(lcX11) << "keyring" << what << "failed:" << job->errorString();
        return false;
    }
    // The cast holds only for a read job, so no other kind of job may be passed with a password
    // pointer.
    if (password)
        *password = static_cast<QKeychain::ReadPasswordJob *>(job.get())->textData();
    return true;
}

std::unique_ptr<QKeychain::Job> prepared(std::unique_ptr<QKeychain::Job> job, const QString &account)
{
    job->setKey(account);
    return job;
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{ }

std::optional<QString> SecretServiceKeychain::readPassword(const QString &service, const QString &account)
{
    QString password;
    if (!runBlocking(
            prepared(std::make_unique<QKeychain::ReadPasswordJob>(service), account), m_timeout, "read", &password))
        return std::nullopt;
    return password;
}

bool SecretServiceKeychain::writePassword(const QString &service, const QString &account, const QString &password)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
    job->setTextData(password);
    return runBlocking(prepared(std::move(job), account), m_timeout, "write");
}

bool SecretServiceKeychain::deletePassword(const QString &service, const QString &account)
{
    return runBlocking(prepared(std::make_unique<QKeychain::DeletePasswordJob>(service), account), m_timeout, "delete");
}

bool SecretServiceKeychain::isAvailable()
{
    // An item nobody writes: "not found" is the answer of a store that works.
    QKeychain::Error error = QKeychain::OtherError;
    // On a timeout runBlocking() leaves error untouched, so the initial OtherError makes the store
    // count as unavailable.
    runBlocking(prepared(std::make_unique<QKeychain::ReadPasswordJob>(QStringLiteral("Quillbox")),
                    QStringLiteral("availability check")),
        m_timeout, "check", nullptr, &error);
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

} // namespace quillbox
