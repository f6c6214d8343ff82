#pragma once

#include <QByteArrayView>
#include <QString>

#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace kv::scan {

// The names DSF files and libraries use (UTF-8 bytes, as the files hold them), each kept once and
// known by a number: an install of millions of references holds each text once, and a look-up by
// number is an index into an array.
class NameTable
{
public:
    NameTable();

    // The number of `name`, added when new; `hash` is hashOf(name). Not to be called by two
    // threads at once, nor while another thread is in internShared.
    quint32 intern(QByteArrayView name);
    quint32 intern(QByteArrayView name, size_t hash);
    static size_t hashOf(QByteArrayView name);

    // The numbers of `names` (each with its hashOf) into `ids`, from any number of threads at
    // once. Each thread keeps its own table of the names it met with their numbers, so that the
    // names that recur (libraries' paths, in DSF after DSF) are found without the shared lock,
    // which only the names new to the thread take.
    struct Hashed
    {
        QByteArrayView name;
        size_t hash = 0;
    };
    void internShared(std::span<const Hashed> names, std::span<quint32> ids);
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
    std::mutex m_mutex;              // over all of the above, in internShared
    quint64 m_serial;                // tells this table from any other, for the threads' own tables
};

// A name's text as X-Plane reads it: UTF-8 (bytes that are not become U+FFFD), a leading
// byte-order mark kept (QString::fromUtf8 would drop it, and a name of one would be empty).
QString nameText(QByteArrayView name);

} // namespace kv::scan
