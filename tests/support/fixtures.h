#pragma once

#include <QtGlobal>

#include <chrono>

#ifdef Q_OS_UNIX
#include <sys/resource.h>

#include <csignal>
#endif

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// KV_ASAN: built with AddressSanitizer, whose shadow memory and quarantine more than double what a
// program holds and slow it down (GCC and clang each say so their own way).
#if defined(__SANITIZE_ADDRESS__)
#define KV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ASAN 1
#endif
#endif

// Readable QString values in assertion messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(u"|").toStdString() << ']';
}
QT_END_NAMESPACE

namespace kv::test {

// "SCENERY_PACK Custom Scenery/<name>/" and its switched-off form.
QString en(const QString& name);
QString dis(const QString& name);

// A scenery-pack text: the header, then the lines, joined with line feeds.
QString spack(const QStringList& lines);

// An X-Plane folder made by a test in a temporary folder: packs in "Custom Scenery", and its
// scenery_packs.ini.
struct XPlaneFolder
{
    // The file's path from the folder, as the command line is given it when run there.
    static inline const QString Ini = QStringLiteral("Custom Scenery/scenery_packs.ini");

    QString pack(const QString& relative) const;
    QString iniPath() const { return dir.filePath(Ini); }
    // The file with the header and these entries.
    void writeIni(const QStringList& entries) const;

    QTemporaryDir dir;
};

// Writes bytes to a file, creating its folders; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Sets the file's modification time `age` into the past, so that it reads as long settled.
void ageFile(const QString& path, std::chrono::seconds age = std::chrono::seconds(60));

#ifdef Q_OS_UNIX
// Runs `work` while files may not grow past `bytes`: a full disk as a test sees one, since
// permissions do not stop root (a POSIX resource limit). Returns what `work` returns.
template <typename Work> auto withFileSizeLimit(qint64 bytes, Work&& work)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limited);
    struct Restore
    {
        rlimit limit;
        ~Restore() { setrlimit(RLIMIT_FSIZE, &limit); }
    } restore{saved};
    return work();
}

#endif

} // namespace kv::test
