/*
 * Carries out one transfer on its own thread. run announces the start; transfer opens a save file
 * beside the target and drives libcurl, whose write and progress callbacks append the body and
 * publish progress; run then commits or discards the file and announces the result. Both callbacks
 * poll the abort flag, so a cancel stops libcurl at its next callback. Progress crosses threads
 * through atomics and a pending flag.
 */
#include "DownloadFileThread.h"
#include <curl/curl.h>
#include <algorithm>
#include <limits>

namespace {

// Progress is reported as 32-bit counts, so a 5 GiB body (5368709120 bytes) is reported as
// 4294967295.
quint32 clamp32(quint64 v) { return quint32(std::min<quint64>(v, std::numeric_limits<quint32>::max())); }

DownloadResult::Failure fileFailure(const QFileDevice &f)
{
    // A ResourceError from the file becomes DiskFull; every other file error becomes WriteError.
    return f.error() == QFileDevice::ResourceError ? DownloadResult::DiskFull : DownloadResult::WriteError;
}

} // namespace

DownloadThread::DownloadThread(QString url, QString fileName, DownloadLimits limits)
    : m_url(std::move(url)), m_fileName(std::move(fileName)), m_limits(limits)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void DownloadThread::takeProgress(quint32 &received, quint32 &total)
{
    // Allow the next signal first: a change stored after this point sends a new one.
    m_progressPending.store(false);
    received = m_received.load();
    total = m_total.load();
}

void DownloadThread::storeProgress(quint64 received, quint64 total)
{
    const quint32 r = clamp32(received), t = clamp32(total);
    // Unchanged values send nothing, except on the very first call, which sends even 0 of 0 so the
    // component hears of the transfer once.
    if (m_progressSent && r == m_received.load() && t == m_total.load())
        return;
    m_received.store(r);
    m_total.store(t);
    m_progressSent = true;
    // One signal in flight at a time: the user-interface thread reads the latest values
    // when it gets to it, so a fast transfer never floods its queue.
    if (!m_progressPending.exchange(true))
        emit progressHook();
}

size_t DownloadThread::write(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<DownloadThread *>(self);
    const size_t n = size * count;
    // Returning fewer bytes than given makes libcurl stop with a write error; run turns that into
    // a cancel when the abort flag is set.
    if (t->aborted())
        return 0;
    // The limit counts bytes already written. With maxBytes 1000 and 900 written, a 200-byte piece
    // is refused, which catches bodies whose size the server never announced.
    if (t->m_written + n > t->m_limits.maxBytes) {
        t->m_tooLarge = true;
        return 0;
    }
    if (t->m_out->write(data, qint64(n)) != qint64(n)) {
        t->m_writeFailed = true;
        return 0;
    }
    t->m_written += n;
    return n;
}

int DownloadThread::progress(void *self, qint64 dlTotal, qint64 dlNow, qint64, qint64)
{
    auto *t = static_cast<DownloadThread *>(self);
    t->storeProgress(quint64(std::max<qint64>(dlNow, 0)), quint64(std::max<qint64>(dlTotal, 0)));
    // A nonzero return makes libcurl abort the transfer.
    return t->aborted() ? 1 : 0;
}

void DownloadThread::run()
{
    emit startHook();
    DownloadResult result = transfer();
    // A cancel wins over any other outcome, including success or the error libcurl returned for
    // the callback's refusal.
    if (aborted())
        result = DownloadResult::canceled();
    if (m_out) {
        // Only a successful transfer is committed. commit renames the temporary file onto
        // FileName, and if the commit fails, the success becomes a file failure.
        if (result.ok() && !m_out->commit())
            result = DownloadResult::failed(fileFailure(*m_out), m_out->errorString());
        m_out.reset(); // an uncommitted file is discarded: nothing under the final name
    }
    emit finishHook(result);
}

DownloadResult DownloadThread::transfer()
{
    m_out = std::make_unique<QSaveFile>(m_fileName);
    if (!m_out->open(QIODevice::WriteOnly))
        return DownloadResult::failed(fileFailure(*m_out), m_out->errorString());

    CURL *curl = curl_easy_init();
    if (!curl)
        return DownloadResult::failed(DownloadResult::Other, QStringLiteral("libcurl"));
    const QByteArray url = m_url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tarvelo");
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // An error page is never written as the file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_limits.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // A speed under 1 byte per second for stallSeconds counts as a stall and ends the transfer
    // with a timeout.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(m_limits.stallSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(m_limits.totalSeconds));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_limits.maxBytes));
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DownloadThread::write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &DownloadThread::progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    const QString detail = QString::fromUtf8(curl_easy_strerror(rc));
    switch (rc) {
    case CURLE_OK:
        // With the error option set, statuses of 400 and above already arrive as an HTTP error;
        // this catches any other code outside 200 to 299 that still ended cleanly.
        if (status < 200 || status > 299)
            return DownloadResult::failed(DownloadResult::HttpStatus, detail, int(status));
        // An empty body skips the flush and still succeeds, leaving an empty file once it is
        // committed.
        return m_written == 0 || m_out->flush() ? DownloadResult::success()
                                                : DownloadResult::failed(fileFailure(*m_out), m_out->errorString());
    case CURLE_HTTP_RETURNED_ERROR:
        return DownloadResult::failed(DownloadResult::HttpStatus, detail, int(status));
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_GOT_NOTHING:
        return DownloadResult::failed(DownloadResult::NoConnection, detail);
    case CURLE_OPERATION_TIMEDOUT:
        return DownloadResult::failed(DownloadResult::Timeout, detail);
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
        return DownloadResult::failed(DownloadResult::Incomplete, detail);
    case CURLE_FILESIZE_EXCEEDED:
        return DownloadResult::failed(DownloadResult::TooLarge, detail);
    case CURLE_WRITE_ERROR:
        if (m_tooLarge)
            return DownloadResult::failed(DownloadResult::TooLarge, detail);
        if (m_writeFailed)
            return DownloadResult::failed(fileFailure(*m_out), m_out->errorString());
        return DownloadResult::failed(DownloadResult::WriteError, detail);
    default:
        return DownloadResult::failed(DownloadResult::Other, detail);
    }
}
