#pragma once
#include <QLabel>

class ScheduledBackup;

// The status bar's report of the scheduled backup: when the last one succeeded, or that
// the last one failed and why. Empty until the first scheduled backup ends.
class BackupStatus : public QLabel {
    Q_OBJECT
public:
    explicit BackupStatus(QWidget *parent = nullptr);
    void follow(ScheduledBackup *backup);

public slots:
    void report(bool ok, const QString &reason, const QDateTime &when);
};
