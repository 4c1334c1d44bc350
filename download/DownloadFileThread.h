#pragma once
#include "DownloadResult.h"
#include <QSaveFile>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

// Limits of one transfer. A server that does not answer, stalls or sends more than
// expected ends the transfer with a failure instead of holding it open.
struct DownloadLimits {
    int connectTimeoutSeconds = 15;
    int stallSeconds = 30;      // no byte received for this long
    int totalSeconds = 0;       // whole transfer; 0: no limit
    quint64 maxBytes = 1024ull * 1024 * 1024;
};

// The worker of one transfer: runs libcurl on its own thread, writes the body to a
// temporary file beside the target and renames it into place only when complete. It
// hands start, progress and finish to the component on the user-interface thread
// through queued signals, and releases itself when its run has ended.
class DownloadThread : public QThread {
    Q_OBJECT
public:
    DownloadThread(QString url, QString fileName, DownloadLimits limits);

    void abort() { m_abort.store(true); }
    bool aborted() const { return m_abort.load(); }
    // The latest progress values; also allows the next progress signal.
    void takeProgress(quint32 &received, quint32 &total);

signals:
    void startHook();
    void progressHook();
    void finishHook(const DownloadResult &result);

protected:
    void run() override;

private:
    static size_t write(char *data, size_t size, size_t count, void *self);
    static int progress(void *self, qint64 dlTotal, qint64 dlNow, qint64, qint64);
    DownloadResult transfer();
    void storeProgress(quint64 received, quint64 total);

    const QString m_url, m_fileName;
    const DownloadLimits m_limits;
    std::atomic<bool> m_abort{false};
    std::atomic<quint32> m_received{0}, m_total{0};
    std::atomic<bool> m_progressPending{false};
    bool m_progressSent = false;

    // Used by the worker thread only.
    std::unique_ptr<QSaveFile> m_out;
    quint64 m_written = 0;
    bool m_tooLarge = false;
    bool m_writeFailed = false;
};
