/*
 * Runs one transfer at a time. StartDownload refuses while a transfer runs or a name is missing,
 * then creates a worker thread with the current limits and relays its three signals as OnStart,
 * OnProgress and OnFinish on this object's thread. m_busy and m_worker mark the running transfer
 * and are cleared when its finish arrives. CancelDownload and the destructor only set the worker's
 * abort flag.
 */
#include "DownloadFile.h"
#include <curl/curl.h>
#include <mutex>

TDownloadFile::TDownloadFile(QObject *parent) : QObject(parent)
{
    // libcurl's global setup and the result's metatype registration happen once per process,
    // however many components are created. The metatype lets DownloadResult travel through queued
    // signals.
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        qRegisterMetaType<DownloadResult>();
    });
}

TDownloadFile::~TDownloadFile()
{
    // The worker goes on until it sees the flag, then releases itself; its signals die
    // with this object, so nothing reaches it afterwards.
    if (m_busy && m_worker)
        m_worker->abort();
}

QString TDownloadFile::errorMessage(ErrorCode code)
{
    switch (code) {
    case Busy:
        return QStringLiteral("O aplicativo está ocupado!");
    case NotActive:
        return QStringLiteral("Nenhum download está ativo!");
    case NotSpecified:
        break;
    }
    return QStringLiteral("A URL de origem e/ou o local de destino não foi especificado.");
}

void TDownloadFile::StartDownload()
{
    if (m_busy) {
        emit OnError(this, Busy, errorMessage(Busy));
        return;
    }
    if (UrlToDownload.isEmpty() || FileName.isEmpty()) {
        emit OnError(this, NotSpecified, errorMessage(NotSpecified));
        return;
    }
    m_busy = true;
    auto *worker = new DownloadThread(UrlToDownload, FileName, limits);
    connect(worker, &DownloadThread::startHook, this, &TDownloadFile::startHook);
    connect(worker, &DownloadThread::progressHook, this, &TDownloadFile::progressHook);
    connect(worker, &DownloadThread::finishHook, this, &TDownloadFile::finishHook);
    m_worker = worker;
    worker->start();
}

void TDownloadFile::CancelDownload()
{
    if (!m_busy) {
        emit OnError(this, NotActive, errorMessage(NotActive));
        return;
    }
    if (m_worker)
        m_worker->abort();
}

void TDownloadFile::startHook() { emit OnStart(sender()); }

void TDownloadFile::progressHook()
{
    auto *worker = qobject_cast<DownloadThread *>(sender());
    if (!worker)
        return;
    quint32 received = 0, total = 0;
    worker->takeProgress(received, total);
    emit OnProgress(worker, received, total);
}

void TDownloadFile::finishHook(const DownloadResult &result)
{
    auto *worker = qobject_cast<DownloadThread *>(sender());
    const bool canceled = result.outcome == DownloadResult::Canceled;
    // Idle before the handlers run, so a handler may start the next transfer.
    if (worker == m_worker) {
        m_busy = false;
        m_worker = nullptr;
    }
    emit OnFinish(worker, canceled, result);
}
