#pragma once
#include "DownloadFileThread.h"
#include "DownloadResult.h"
#include <QObject>
#include <QPointer>
#include <QString>

// Downloads one URL to one local file on a worker thread (one per transfer) and reports
// start, progress, finish and misuse through signals delivered on the user-interface
// thread. Every transfer ends with OnFinish, whose result says whether it succeeded,
// was cancelled or failed and why; a failed transfer leaves nothing under FileName.
class TDownloadFile : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString UrlToDownload MEMBER UrlToDownload)
    Q_PROPERTY(QString FileName MEMBER FileName)
public:
    enum ErrorCode { Busy = 1, NotActive = 2, NotSpecified = 3 };
    Q_ENUM(ErrorCode)

    explicit TDownloadFile(QObject *parent = nullptr);
    ~TDownloadFile() override;

    QString UrlToDownload;
    QString FileName;

    // Begins a transfer and returns at once; its outcome arrives through OnFinish.
    void StartDownload();
    // Asks the running transfer to stop; returns at once.
    void CancelDownload();

    bool busy() const { return m_busy; }
    // Limits for the transfers started from now on.
    DownloadLimits limits;

    static QString errorMessage(ErrorCode code);

signals:
    // The Sender of the first three is the transfer's worker; of OnError the component.
    void OnStart(QObject *Sender);
    // CalculatedFileSize is 0 while the server has not told the size.
    void OnProgress(QObject *Sender, quint32 ReceivedBytes, quint32 CalculatedFileSize);
    void OnFinish(QObject *Sender, bool Canceled, const DownloadResult &Result);
    void OnError(QObject *Sender, TDownloadFile::ErrorCode ECode, const QString &Msg);

private slots:
    void startHook();
    void progressHook();
    void finishHook(const DownloadResult &result);

private:
    bool m_busy = false;
    QPointer<DownloadThread> m_worker;
};
