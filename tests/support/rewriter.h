#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <thread>

namespace kv::test {

// Another program rewriting a file carelessly, with POSIX calls, as some do: after `startDelay`, it
// truncates the file, then writes the new content in pieces with a pause after each, on its own
// thread.
class Rewriter
{
public:
    Rewriter(const QString& path, const QByteArray& content, std::chrono::microseconds startDelay,
             qsizetype piece = 1024,
             std::chrono::microseconds pause = std::chrono::microseconds(300));
    ~Rewriter() { join(); }
    Rewriter(const Rewriter&) = delete;
    Rewriter& operator=(const Rewriter&) = delete;

    // Waits until the whole content is written.
    void join();

private:
    std::thread m_thread;
};

} // namespace kv::test
