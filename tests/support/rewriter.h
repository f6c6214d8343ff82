#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <thread>

namespace kv::test {

// Another program rewriting a file carelessly, as some do: after `startDelay`, it truncates the
// file, then writes the new content in pieces with a pause after each, on its own thread.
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

// Sets the file's modification time `age` into the past, so that it reads as long settled.
void ageFile(const QString& path, std::chrono::seconds age = std::chrono::seconds(60));

} // namespace kv::test
