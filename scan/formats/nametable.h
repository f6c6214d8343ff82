#pragma once

#include <QByteArrayView>
#include <QString>

#include <mutex>
#include <optional>
#include <vector>

namespace kv::scan {

// The names DSF files and libraries use (UTF-8 bytes, as the files hold them), each kept once and
// known by a number: an install of millions of references holds each text once, and a look-up by
// number is an index into an array.
class NameTable
{
public:
    NameTable();

    // The number of `name`, added when new; `hash` is hashOf(name), which may be worked out
    // beforehand, away from the lock. Not to be called by two threads at once: see mutex().
    quint32 intern(QByteArrayView name);
    quint32 intern(QByteArrayView name, size_t hash);
    static size_t hashOf(QByteArrayView name);
    // Held by the threads that add names (and by nothing that reads them while they do).
    std::mutex& mutex() const { return m_mutex; }
    std::optional<quint32> find(QByteArrayView name) const;
    QByteArrayView name(quint32 id) const;
    qsizetype size() const { return qsizetype(m_starts.size()) - 1; }

private:
    qsizetype slotOf(QByteArrayView name, size_t hash) const;
    void grow();

    std::vector<char> m_bytes;       // every name, one after the other
    std::vector<qsizetype> m_starts; // where each name starts in m_bytes; one more for the end
    std::vector<quint32> m_hashes;   // of each name, to skip most comparisons
    std::vector<quint32> m_slots;    // open addressing: a name's number + 1, 0 for a free slot
    mutable std::mutex m_mutex;
};

// A name's text as X-Plane reads it: UTF-8 (bytes that are not become U+FFFD), a leading
// byte-order mark kept (QString::fromUtf8 would drop it, and a name of one would be empty).
QString nameText(QByteArrayView name);

} // namespace kv::scan
