#pragma once
#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <memory>

class QThread;
class HttpServerCore;

// A small HTTP/1.1 server on 127.0.0.1 and a free port, running on a thread of its own,
// for tests and benchmarks. Each path answers in one of the ways below; unknown paths
// answer 404 with an HTML page. Each connection serves one request and closes; every
// connection has a deadline and the server answers a bounded number of requests.
class LocalHttpServer {
public:
    enum Mode {
        Normal,      // Content-Length and the whole body
        Slow,        // Content-Length, then the body in pieces with pauses
        Truncated,   // Content-Length of the whole body, half of it, then a clean close
        Chunked,     // chunked body without a length (the client never learns the size)
        CloseMidway, // chunked, and the connection is dropped in the middle of the body
        Silent,      // accepts the connection and never answers
        Status       // answers the given status with an HTML page
    };
    struct Route {
        QByteArray body;
        Mode mode = Normal;
        int pauseMs = 0;      // before the headers, and between pieces when slow
        int pieceBytes = 1024; // for Slow and Chunked
        int status = 200;     // for Status
    };

    LocalHttpServer();
    ~LocalHttpServer();

    void setRoute(const QString &path, const Route &route);
    void setFile(const QString &path, const QByteArray &body) { setRoute(path, Route{body}); }
    void removeRoute(const QString &path);
    QString url(const QString &path = {}) const; // "http://127.0.0.1:port" + path
    quint16 port() const { return m_port; }
    int requests(const QString &path) const;

    // Used by the server thread.
    bool route(const QString &path, Route *out);
    void countRequest(const QString &path);

private:
    std::unique_ptr<QThread> m_thread;
    HttpServerCore *m_core = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QMap<QString, Route> m_routes;
    QMap<QString, int> m_requests;
};
