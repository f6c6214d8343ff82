/*
 * Truncates and refills a file from a background thread, so that a reader running meanwhile can
 * find it empty or cut short.
 */
#include "rewriter.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::test {

Rewriter::Rewriter(const QString& path, const QByteArray& content,
                   std::chrono::microseconds startDelay, qsizetype piece,
                   std::chrono::microseconds pause)
    : m_thread([name = QFile::encodeName(path), content, startDelay, piece, pause] {
          std::this_thread::sleep_for(startDelay);
          const int fd = ::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
          // There is no O_CREAT: the file must already exist, or the thread ends with nothing
          // written.
          if (fd < 0)
              return;
          // 2500 bytes in pieces of 1024 go out as 1024, 1024 and 452.
          for (qsizetype at = 0; at < content.size(); at += piece) {
              const qsizetype size = std::min(piece, content.size() - at);
              if (::write(fd, content.constData() + at, size_t(size)) != ssize_t(size))
                  break;
              std::this_thread::sleep_for(pause);
          }
          ::close(fd);
      })
{
}

void Rewriter::join()
{
    // The destructor joins again after an explicit join(), and joining a finished std::thread
    // twice throws.
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace kv::test
