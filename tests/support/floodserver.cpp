/*
 * Sends one client an endless HTTP reply through plain POSIX sockets. The constructor opens a
 * loopback listener and starts a thread on serve, which accepts a single client, reads its request
 * and then repeats one block until the client goes or m_stopping is set. The owner and the thread
 * share only atomics once the thread runs, apart from values fixed before it starts.
 */
#include "floodserver.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kv::test {
namespace {

// Sends all of `bytes`; false once the client has gone or the server stops.
bool sendAll(int fd, const QByteArray& bytes, const std::atomic<bool>& stopping)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        if (stopping)
            return false;
        pollfd wait{fd, POLLOUT, 0};
        if (::poll(&wait, 1, 100) <= 0)
            continue;
        // A send may take fewer bytes than offered, so done marks where the next one begins.
        // MSG_NOSIGNAL turns writing to a closed connection into an error; SIGPIPE would end the
        // whole test program.
        const ssize_t n =
            ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Reads until the end of the request's headers.
bool readRequest(int fd, const std::atomic<bool>& stopping)
{
    QByteArray request;
    // The blank line may be split between two reads, so the search covers all that has been
    // gathered.
    while (!request.contains("\r\n\r\n")) {
        if (stopping)
            return false;
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        request.append(buffer, n);
    }
    return true;
}

} // namespace

FloodServer::FloodServer(Flood flood) : m_flood(flood)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at zero, so the system picks a free one and getsockname writes it back into
    // address. On failure m_port stays 0 and no thread starts.
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0
        || ::listen(m_listener, 4) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

FloodServer::~FloodServer()
{
    // The thread polls the listener, so it has to be joined before the descriptor is closed.
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

QString FloodServer::url() const
{
    return u"http://127.0.0.1:%1/flood"_s.arg(m_port);
}

void FloodServer::serve()
{
    int client = -1;
    while (client < 0 && !m_stopping) {
        // Waking every 100 ms lets the loop notice m_stopping when no client ever connects.
        pollfd wait{m_listener, POLLIN, 0};
        if (::poll(&wait, 1, 100) > 0)
            client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (client < 0 || !readRequest(client, m_stopping)) {
        if (client >= 0)
            ::close(client);
        return;
    }

    QByteArray first;
    QByteArray each;
    switch (m_flood) {
    case Flood::ChunkedBody: {
        first = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
        const QByteArray chunk(1024 * 1024, 'x');
        // Each chunk carries its size in hexadecimal: 1048576 bytes are announced as 100000.
        each = QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
        break;
    }
    case Flood::Headers:
        first = "HTTP/1.1 200 OK\r\n";
        each = QByteArray("X-Filler: ") + QByteArray(1000, 'y') + "\r\n";
        break;
    case Flood::Continue:
        first = "HTTP/1.1 100 Continue\r\n\r\n";
        each = first;
        break;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto sinceStart = [start] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    qint64 sent = 0;
    bool open = sendAll(client, first, m_stopping);
    while (open) {
        open = sendAll(client, each, m_stopping);
        // Counts whole blocks and leaves out the opening bytes. With a mark of 1048576, the first
        // chunked block of 1048586 bytes already passes it.
        sent += each.size();
        if (m_mark >= 0 && m_markReachedMs < 0 && sent > m_mark)
            m_markReachedMs = sinceStart();
    }
    // Stays -1 when the server itself was told to stop.
    if (!m_stopping)
        m_closedMs = sinceStart();
    ::close(client);
}

} // namespace kv::test
