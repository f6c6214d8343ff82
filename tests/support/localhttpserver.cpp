#include "localhttpserver.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace kv::test {

LocalHttpServer::LocalHttpServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
}

LocalHttpServer::~LocalHttpServer() = default;

QString LocalHttpServer::url(const QString& path) const
{
    return u"http://127.0.0.1:%1%2"_s.arg(m_server->serverPort()).arg(path);
}

quint16 LocalHttpServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LocalHttpServer::onConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LocalHttpServer::onReadable(QTcpSocket* socket)
{
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    ++m_requests;
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine.at(1)) : QString();
    const Route answer = m_routes.value(path, Route{404, "no such route", Behaviour::Answer});
    if (answer.behaviour == Behaviour::Stall)
        return;

    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n"
                          + "Content-Type: text/plain; charset=utf-8\r\n"
                          + "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n"
                          + "Connection: close\r\n\r\n";
    if (answer.behaviour == Behaviour::ResetBody) {
        socket->write(response + answer.body.left(answer.body.size() / 2));
        socket->flush();
        socket->abort();
        return;
    }
    socket->write(response + answer.body);
    socket->disconnectFromHost();
}

} // namespace kv::test
