#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace kv::test {

// A small HTTP server on 127.0.0.1 that serves canned answers by path, for tests only.
class LocalHttpServer final : public QObject
{
    Q_OBJECT

public:
    enum class Behaviour {
        Answer,         // status line, headers and the whole body
        Stall,          // accepts the request and never answers
        ResetBody,      // headers and half the body, then the connection is cut
        Endless,        // headers, then body for as long as the client reads (up to a bound)
        EndlessChunked, // the same in chunked transfer encoding
        EndlessHeaders, // a status line, then one header after another, slowly, never the body
        ContinueFlood,  // "100 Continue" answers, one after another, never the answer
        CutGzip,        // the body gzip-compressed whatever was asked, cut short
    };
    struct Route
    {
        int status = 200;
        QByteArray body;
        Behaviour behaviour = Behaviour::Answer;
    };

    explicit LocalHttpServer(QObject* parent = nullptr);
    // A server that speaks TLS with the given certificate and key (PEM files).
    LocalHttpServer(const QString& certificateFile, const QString& keyFile,
                    QObject* parent = nullptr);
    ~LocalHttpServer() override;

    void route(const QString& path, Route answer) { m_routes.insert(path, std::move(answer)); }
    QString url(const QString& path) const;
    int requestCount() const { return m_requests; }
    qint64 bytesSent() const { return m_bytesSent; }
    // The last request as received, headers included.
    QByteArray lastRequest() const { return m_lastRequest; }
    // Milliseconds since the server started, and when the endless bodies first went past `bytes`
    // (-1 until then).
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    void setMark(qint64 bytes) { m_mark = bytes; }
    qint64 markReachedMs() const { return m_markReachedMs; }

    // A port on which nothing listens.
    static quint16 closedPort();

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);

    void streamEndlessly(QTcpSocket* socket, bool chunked);
    void trickle(QTcpSocket* socket, const QByteArray& first, const QByteArray& each);

    QTcpServer* m_server;
    QHash<QString, Route> m_routes;
    int m_requests = 0;
    qint64 m_bytesSent = 0;
    bool m_tls = false;
    QByteArray m_lastRequest;
    QElapsedTimer m_clock;
    qint64 m_mark = -1;
    qint64 m_markReachedMs = -1;
};

} // namespace kv::test
