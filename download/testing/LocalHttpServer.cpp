/*
 * Runs a test HTTP server whose listening socket and connections live on a dedicated thread. Each
 * accepted connection gets an Exchange, which reads the request head, counts the request and looks
 * up the route for its path under the owner's mutex. It then streams an answer shaped by the
 * route's mode, driven by bytesWritten and timers. The constructor blocks until the server
 * listens, so the port is set before any caller uses it.
 */
#include "LocalHttpServer.h"
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace {

constexpr int kMaxRequests = 10000;
constexpr int kConnectionDeadlineMs = 60000;
// A request head that grows past 16 KiB without its blank line ends the connection.
constexpr qint64 kMaxRequestBytes = 16 * 1024;

// Serves one request on one connection.
class Exchange : public QObject {
public:
    // The exchange is a child of its socket, so it is deleted along with the socket.
    Exchange(QTcpSocket *socket, LocalHttpServer *server) : QObject(socket), m_socket(socket), m_server(server)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { readRequest(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { pump(); });
        // No connection outlives its deadline, whatever the client does.
        QTimer::singleShot(kConnectionDeadlineMs, socket, [socket] { socket->abort(); });
    }

private:
    void readRequest()
    {
        m_request += m_socket->readAll();
        // Bytes that arrive after the head are read and ignored; only the first head starts an
        // answer.
        if (m_started)
            return;
        if (m_request.size() > kMaxRequestBytes) {
            m_socket->abort();
            return;
        }
        if (!m_request.contains("\r\n\r\n"))
            return;
        m_started = true;
        // The path is the second word of the request line, "/a" in "GET /a HTTP/1.1"; a malformed
        // line gives an empty path.
        const QList<QByteArray> first = m_request.left(m_request.indexOf("\r\n")).split(' ');
        const QString path = first.size() >= 2 ? QString::fromLatin1(first[1]) : QString();
        m_server->countRequest(path);
        if (!m_server->route(path, &m_route)) {
            m_route = LocalHttpServer::Route{};
            m_route.mode = LocalHttpServer::Status;
            m_route.status = 404;
        }
        // A silent route leaves the client waiting until the connection deadline aborts it.
        if (m_route.mode == LocalHttpServer::Silent)
            return;
        if (m_route.pauseMs > 0)
            QTimer::singleShot(m_route.pauseMs, this, [this] { answer(); });
        else
            answer();
    }

    void answer()
    {
        using S = LocalHttpServer;
        QByteArray head;
        if (m_route.mode == S::Status) {
            const QByteArray page = "<html><body><h1>Erro " + QByteArray::number(m_route.status) + "</h1></body></html>";
            head = "HTTP/1.1 " + QByteArray::number(m_route.status) + " Error\r\nContent-Type: text/html\r\n";
            m_body = page;
            m_end = page.size();
        } else {
            head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
            m_body = m_route.body;
            // Truncated and CloseMidway stop after half the body: a 1000-byte body sends 500,
            // though a Truncated header still announces 1000.
            m_end = m_route.mode == S::Truncated ? m_body.size() / 2
                    : m_route.mode == S::CloseMidway ? m_body.size() / 2
                                                     : m_body.size();
        }
        m_chunked = m_route.mode == S::Chunked || m_route.mode == S::CloseMidway;
        head += m_chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                          : "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        m_socket->write(head);
        // Chunked answers that have a pause also pause between chunks, as Slow does.
        m_slow = m_route.mode == S::Slow || (m_chunked && m_route.pauseMs > 0);
        m_answering = true;
        pump();
    }

    // Writes the next part of the body once the socket has room for it.
    void pump()
    {
        // Nothing is written before the headers, during a pause, or while more than 1 MiB waits in
        // the socket; bytesWritten calls back when there is room again.
        if (m_answering && !m_waiting && m_socket->bytesToWrite() < 1024 * 1024) {
            if (m_sent >= m_end) {
                finish();
                return;
            }
            // Unpaced plain bodies go out in 4 MiB pieces; paced or chunked ones go in pieceBytes,
            // at least 1.
            const qint64 piece = m_slow || m_chunked ? std::max(1, m_route.pieceBytes) : 4 * 1024 * 1024;
            const qint64 n = std::min(piece, m_end - m_sent);
            const QByteArray part = m_body.mid(m_sent, n);
            if (m_chunked)
                m_socket->write(QByteArray::number(n, 16) + "\r\n" + part + "\r\n");
            else
                m_socket->write(part);
            m_sent += n;
            if (m_slow && m_sent < m_end) {
                m_waiting = true;
                QTimer::singleShot(m_route.pauseMs, this, [this] {
                    m_waiting = false;
                    pump();
                });
            } else if (m_socket->bytesToWrite() == 0) {
                pump();
            }
        }
    }

    void finish()
    {
        // A later bytesWritten can reach finish again after the answer has ended; the flag makes
        // it act only once.
        if (m_done)
            return;
        m_done = true;
        // Flushing before the abort puts the half body on the wire, then the connection drops with
        // no final chunk.
        if (m_route.mode == LocalHttpServer::CloseMidway) {
            m_socket->flush();
            m_socket->abort();
            return;
        }
        if (m_chunked)
            m_socket->write("0\r\n\r\n");
        m_socket->disconnectFromHost();
    }

    QTcpSocket *m_socket;
    LocalHttpServer *m_server;
    QByteArray m_request, m_body;
    LocalHttpServer::Route m_route;
    qint64 m_sent = 0, m_end = 0;
    bool m_started = false, m_answering = false, m_chunked = false, m_slow = false, m_waiting = false, m_done = false;
};

} // namespace

class HttpServerCore : public QTcpServer {
public:
    explicit HttpServerCore(LocalHttpServer *owner) : m_owner(owner) {}

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        // Connections beyond the 10000th in the server's life are refused at once.
        if (++m_count > kMaxRequests) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        new Exchange(socket, m_owner);
    }

private:
    LocalHttpServer *m_owner;
    int m_count = 0;
};

LocalHttpServer::LocalHttpServer() : m_thread(std::make_unique<QThread>())
{
    m_thread->start();
    m_core = new HttpServerCore(this);
    m_core->moveToThread(m_thread.get());
    // Listening on port 0 lets the system pick a free port; the blocking call makes the port known
    // before the constructor returns.
    QMetaObject::invokeMethod(
        m_core, [this] { m_core->listen(QHostAddress::LocalHost, 0); m_port = m_core->serverPort(); },
        Qt::BlockingQueuedConnection);
}

LocalHttpServer::~LocalHttpServer()
{
    // The core is deleted on its own thread, taking its sockets and their exchanges with it,
    // before the thread stops.
    QMetaObject::invokeMethod(m_core, [this] { delete m_core; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

void LocalHttpServer::setRoute(const QString &path, const Route &r)
{
    QMutexLocker lock(&m_mutex);
    m_routes[path] = r;
}

void LocalHttpServer::removeRoute(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_routes.remove(path);
}

QString LocalHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

int LocalHttpServer::requests(const QString &path) const
{
    QMutexLocker lock(&m_mutex);
    return m_requests.value(path);
}

bool LocalHttpServer::route(const QString &path, Route *out)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_routes.find(path);
    if (it == m_routes.end())
        return false;
    *out = *it;
    return true;
}

void LocalHttpServer::countRequest(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    ++m_requests[path];
}
