/*
 * Serves canned HTTP or HTTPS answers from the event loop of the thread that owns it, so a test
 * has to keep serving events to get a reply. Each accepted socket is tied to onReadable, which
 * gathers the request, looks up its path among the routes and either writes a finite answer or
 * leaves the socket to streamEndlessly or trickle. The request count, sent bytes and mark are
 * shared by all connections.
 */
#include "localhttpserver.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kv::test {

LocalHttpServer::LocalHttpServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    m_clock.start();
    // Port 0 lets the system pick a free port, which url reads back.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
}

LocalHttpServer::LocalHttpServer(const QString& certificateFile, const QString& keyFile,
                                 QObject* parent)
    : QObject(parent), m_tls(true)
{
    m_clock.start();
    auto* server = new QSslServer(this);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QFile certificate(certificateFile);
    QFile key(keyFile);
    if (certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
        configuration.setLocalCertificate(QSslCertificate(&certificate, QSsl::Pem));
        configuration.setPrivateKey(QSslKey(&key, QSsl::Rsa, QSsl::Pem));
    }
    // Clients are not asked for a certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    m_server = server;
    m_server->listen(QHostAddress::LocalHost, 0);
    // QSslServer queues a socket only once its handshake is done, and this signal reports the
    // queueing; newConnection can come while nextPendingConnection still has nothing to give.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this,
            &LocalHttpServer::onConnection);
}

LocalHttpServer::~LocalHttpServer() = default;

QString LocalHttpServer::url(const QString& path) const
{
    return (m_tls ? u"https"_s : u"http"_s)
           + u"://127.0.0.1:%1%2"_s.arg(m_server->serverPort()).arg(path);
}

quint16 LocalHttpServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The port was free a moment ago, but nothing reserves it after the probe closes.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LocalHttpServer::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LocalHttpServer::onReadable(QTcpSocket* socket)
{
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    // Kept on the socket, so that partial requests of different connections do not mix.
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    ++m_requests;
    m_lastRequest = request;
    // "GET /a?b=1 HTTP/1.1" gives the path "/a?b=1": a query is part of the key that a route must
    // match.
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine.at(1)) : QString();
    const Route answer = m_routes.value(path, Route{404, "no such route", Behaviour::Answer});
    // The request has been counted and recorded by now, so a test can see that it arrived; the
    // socket simply stays open.
    if (answer.behaviour == Behaviour::Stall)
        return;
    if (answer.behaviour == Behaviour::Endless) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
        streamEndlessly(socket, false);
        return;
    }
    if (answer.behaviour == Behaviour::EndlessChunked) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                      "Transfer-Encoding: chunked\r\n\r\n");
        streamEndlessly(socket, true);
        return;
    }
    if (answer.behaviour == Behaviour::EndlessHeaders) {
        trickle(socket, "HTTP/1.1 200 OK\r\n", "X-Padding: more and more\r\n");
        return;
    }
    if (answer.behaviour == Behaviour::ContinueFlood) {
        trickle(socket, QByteArray(), "HTTP/1.1 100 Continue\r\n\r\n");
        return;
    }
    if (answer.behaviour == Behaviour::CutGzip) {
        // The route's body holds the gzip data in base64. Content-Length announces just the half
        // that is sent, so the HTTP message is complete and only the compressed stream inside it
        // is cut: of 101 bytes, 50 are announced and sent.
        const QByteArray gzip = QByteArray::fromBase64(answer.body);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: gzip\r\n"
                      "Content-Length: "
                      + QByteArray::number(gzip.size() / 2) + "\r\nConnection: close\r\n\r\n"
                      + gzip.left(gzip.size() / 2));
        socket->disconnectFromHost();
        return;
    }

    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n"
                          + "Content-Type: text/plain; charset=utf-8\r\n"
                          + "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n"
                          + "Connection: close\r\n\r\n";
    if (answer.behaviour == Behaviour::ResetBody) {
        // The headers announce the full size, so the client knows that bytes are missing. The
        // flush hands the half to the system before abort discards whatever is still buffered.
        socket->write(response + answer.body.left(answer.body.size() / 2));
        socket->flush();
        socket->abort();
        return;
    }
    socket->write(response + answer.body);
    // Closes only after the pending bytes have been written.
    socket->disconnectFromHost();
}

void LocalHttpServer::streamEndlessly(QTcpSocket* socket, bool chunked)
{
    // Writes more whenever the client has taken what was written, up to 256 MiB in all.
    static const QByteArray plain(256 * 1024, 'x');
    // Static, because the lambda below refers to one of these blocks and runs long after this
    // method has returned. The framed one starts with 40000, which is 262144 in hexadecimal.
    static const QByteArray framed = QByteArray::number(plain.size(), 16) + "\r\n" + plain + "\r\n";
    const QByteArray& chunk = chunked ? framed : plain;
    const auto more = [this, socket, &chunk] {
        // Waiting for an empty buffer keeps at most one block queued here, so m_bytesSent follows
        // what the client takes.
        if (socket->bytesToWrite() > 0 || socket->state() != QAbstractSocket::ConnectedState)
            return;
        // The bound covers all connections together: 1024 blocks reach it. A chunked body then
        // ends without its closing chunk.
        if (m_bytesSent >= qint64(256) * 1024 * 1024) {
            socket->disconnectFromHost();
            return;
        }
        m_bytesSent += socket->write(chunk);
        if (m_mark >= 0 && m_markReachedMs < 0 && m_bytesSent > m_mark)
            m_markReachedMs = m_clock.elapsed();
    };
    connect(socket, &QTcpSocket::bytesWritten, this, more);
    // While the headers are still queued this call returns at once, and their bytesWritten signal
    // starts the body.
    more();
}

void LocalHttpServer::trickle(QTcpSocket* socket, const QByteArray& first, const QByteArray& each)
{
    socket->write(first);
    // A child of the socket, so it stops and goes with it.
    auto* timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket, each] {
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->write(each);
    });
    // Fifty writes a second: the 26-byte padding header makes about 1300 bytes a second.
    timer->start(20);
}

} // namespace kv::test
