/*
 * Runs one backup at a time on a low-priority QThread that holds the shared backup lock, then
 * posts the outcome back to this object's thread, where done() frees the thread and emits
 * finished().
 */
#include "ScheduledBackup.h"
#include "DatabaseBackup.h"
#include <QThread>

ScheduledBackup::ScheduledBackup(QObject *parent) : QObject(parent) {}

ScheduledBackup::~ScheduledBackup() { waitForFinished(); }

bool ScheduledBackup::start(const QString &source, const QString &target, const QString &password)
{
    if (m_thread)
        return false;
    // The texts are captured by value, since the thread outlives this call.
    m_thread = QThread::create([this, source, target, password] {
        std::lock_guard<std::mutex> one(DatabaseBackup::exclusive()); // a manual backup or restore goes first
        const DatabaseBackup::Outcome outcome = DatabaseBackup::backup(source, target, password);
        const QDateTime when = QDateTime::currentDateTime();
        // Sent with the report so done() frees only the thread that produced it, not a later one
        // started after waitForFinished().
        QThread *worker = QThread::currentThread();
        QMetaObject::invokeMethod(
            this, [this, worker, outcome, when] { done(worker, outcome.ok(), outcome.reason, when); },
            Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("backup agendado"));
    m_thread->start(QThread::LowPriority);
    return true;
}

void ScheduledBackup::done(QThread *worker, bool ok, const QString &reason, const QDateTime &when)
{
    if (m_thread == worker) {
        // The report is posted just before the thread's function returns, so this wait is short
        // and makes the delete safe.
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    emit finished(ok, reason, when);
}

void ScheduledBackup::waitForFinished()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // Its queued report is still delivered once.
}
