#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>

class QThread;

// The scheduled backup: each start() copies one database to its backup file on a thread
// of its own, so the windows never wait for it. One runs at a time; a start() while one
// is running is skipped. The result comes back on the owner's thread through finished().
class ScheduledBackup : public QObject {
    Q_OBJECT
public:
    explicit ScheduledBackup(QObject *parent = nullptr);
    ~ScheduledBackup() override; // waits for a running copy

    // False when a copy is still running (this one is skipped).
    bool start(const QString &source, const QString &target, const QString &password);
    bool isRunning() const { return m_thread != nullptr; }
    void waitForFinished();

signals:
    void finished(bool ok, const QString &reason, const QDateTime &when);

private:
    void done(QThread *worker, bool ok, const QString &reason, const QDateTime &when);
    QThread *m_thread = nullptr;
};
