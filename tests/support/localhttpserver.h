#pragma once

#include <QByteArray>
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
        Answer,    // status line, headers and the whole body
        Stall,     // accepts the request and never answers
        ResetBody, // headers and half the body, then the connection is cut
        Endless,   // headers, then body for as long as the client reads (up to a bound)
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

    // A port on which nothing listens.
    static quint16 closedPort();

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);

    void streamEndlessly(QTcpSocket* socket);

    QTcpServer* m_server;
    QHash<QString, Route> m_routes;
    int m_requests = 0;
    qint64 m_bytesSent = 0;
    bool m_tls = false;
};

} // namespace kv::test
