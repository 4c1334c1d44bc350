/*
 * Shows how each scheduled backup ended. follow connects the backup's finished signal to report,
 * which writes the time and, on failure, the reason in red; the label stays empty until then.
 */
#include "BackupStatus.h"
#include "ScheduledBackup.h"
#include <QDateTime>

BackupStatus::BackupStatus(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("txtBackup"));
    setTextFormat(Qt::PlainText);
    setMinimumWidth(0);
    // An ignored width lets the status bar shrink the label below its text, and the tooltip then
    // holds all of it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void BackupStatus::follow(ScheduledBackup *backup)
{
    connect(backup, &ScheduledBackup::finished, this, &BackupStatus::report);
}

void BackupStatus::report(bool ok, const QString &reason, const QDateTime &when)
{
    const QString at = when.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    if (ok)
        setText(QStringLiteral("Último backup automático: %1").arg(at));
    else
        setText(QStringLiteral("Backup automático falhou em %1: %2").arg(at, reason));
    setToolTip(text()); // the whole text also when the bar is too narrow for it
    setStyleSheet(ok ? QString() : QStringLiteral("color: #b00020;"));
}
