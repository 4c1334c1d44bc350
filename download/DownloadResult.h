#pragma once
#include <QMetaType>
#include <QString>

// How a transfer ended. Every transfer ends with one of these, also when it fails before
// any byte arrives, so a caller waiting for the end never waits for ever.
struct DownloadResult {
    enum Outcome { Succeeded, Canceled, Failed };
    enum Failure {
        None,
        NoConnection,  // the server did not answer or the address is unknown
        HttpStatus,    // the server answered with an error status (404, 500, ...)
        Timeout,       // no answer in time, or the transfer stalled
        Incomplete,    // the connection closed before the whole file arrived
        TooLarge,      // larger than the limit set for this transfer
        DiskFull,      // the local disk has no room for the file
        WriteError,    // the local file could not be created or written
        Other
    };

    Outcome outcome = Failed;
    Failure failure = Other;
    int httpStatus = 0;
    QString detail; // the transport's own text, for the curious; not shown alone

    bool ok() const { return outcome == Succeeded; }
    // The reason in plain Portuguese, for message boxes.
    QString message() const;

    static DownloadResult success() { return {Succeeded, None, 0, {}}; }
    static DownloadResult canceled() { return {Canceled, None, 0, {}}; }
    static DownloadResult failed(Failure why, QString detail = {}, int httpStatus = 0)
    {
        return {Failed, why, httpStatus, std::move(detail)};
    }
};

Q_DECLARE_METATYPE(DownloadResult)
