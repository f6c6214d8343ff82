#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

namespace kv::test {

// An HTTP server on 127.0.0.1 that answers one request per connection as fast as the system lets
// it write, from a thread of its own: unlike LocalHttpServer, it never waits for the client's
// event loop, so it finds out what a client buffers when it cannot keep up.
class FloodServer final
{
public:
    enum class Flood {
        ChunkedBody, // a 200 answer, then chunks of body without end
        Headers,     // a status line, then headers without end
        Continue,    // "100 Continue" answers without end
    };

    explicit FloodServer(Flood flood);
    ~FloodServer();
    FloodServer(const FloodServer&) = delete;
    FloodServer& operator=(const FloodServer&) = delete;

    QString url() const;
    // Milliseconds from the first byte sent until `bytes` had gone out (-1 if never), and until the
    // client closed the connection (-1 while it has not).
    void setMark(qint64 bytes) { m_mark = bytes; }
    qint64 markReachedMs() const { return m_markReachedMs; }
    qint64 closedMs() const { return m_closedMs; }

private:
    void serve();

    Flood m_flood;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<qint64> m_mark{-1};
    std::atomic<qint64> m_markReachedMs{-1};
    std::atomic<qint64> m_closedMs{-1};
    std::thread m_thread;
};

} // namespace kv::test
