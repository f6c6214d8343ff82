#include "nametable.h"

#include <QHash>
#include <QStringDecoder>

#include <atomic>
#include <limits>
#include <memory>

namespace kv::scan {

namespace {

std::atomic<quint64> nextSerial = 1;

// A thread's own numbering of the names it met in one shared table: a name's number here, and its
// number there.
struct ThreadNames
{
    quint64 serial = 0; // of the shared table
    std::unique_ptr<NameTable> local;
    std::vector<quint32> shared;
};

} // namespace

NameTable::NameTable() : m_starts{0}, m_slots(1024, 0), m_serial(nextSerial++) {}

void NameTable::internShared(std::span<const Hashed> names, std::span<quint32> ids)
{
    thread_local ThreadNames mine;
    if (mine.serial != m_serial || !mine.local) {
        // Another table than last time: what this thread knew is of no use.
        mine.serial = m_serial;
        mine.local = std::make_unique<NameTable>();
        mine.shared.clear();
    }
    // The names whose shared numbers this thread does not know yet, with their own numbers here
    // (a name met twice in `names` is among them twice).
    constexpr quint32 Unknown = std::numeric_limits<quint32>::max();
    const size_t known = mine.shared.size();
    std::vector<std::pair<size_t, quint32>> later;
    for (size_t i = 0; i < names.size(); ++i) {
        const quint32 local = mine.local->intern(names[i].name, names[i].hash);
        if (local < known)
            ids[i] = mine.shared[local];
        else
            later.emplace_back(i, local);
    }
    if (later.empty())
        return;
    mine.shared.resize(size_t(mine.local->size()), Unknown);
    const std::lock_guard lock(m_mutex);
    for (const auto& [i, local] : later) {
        quint32& shared = mine.shared[local];
        if (shared == Unknown)
            shared = intern(names[i].name, names[i].hash);
        ids[i] = shared;
    }
}

qsizetype NameTable::slotOf(QByteArrayView name, size_t hash) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint32 entry = m_slots[slot];
        if (entry == 0)
            return qsizetype(slot);
        const quint32 id = entry - 1;
        if (m_hashes[id] == quint32(hash) && this->name(id) == name)
            return qsizetype(slot);
    }
}

void NameTable::grow()
{
    std::vector<quint32> slots(m_slots.size() * 2, 0);
    const size_t mask = slots.size() - 1;
    for (quint32 id = 0; id < quint32(size()); ++id) {
        // Only the low 32 bits of a hash are kept: enough to place a name in any table that fits.
        size_t slot = m_hashes[id] & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = id + 1;
    }
    m_slots = std::move(slots);
}

size_t NameTable::hashOf(QByteArrayView name)
{
    // Keyed by the process's random seed: names chosen to collide under a known hash (a crafted
    // DSF) cannot be made to probe one long run of slots.
    static const size_t seed = QHashSeed::globalSeed();
    return quint32(qHash(name, seed));
}

quint32 NameTable::intern(QByteArrayView name)
{
    return intern(name, hashOf(name));
}

quint32 NameTable::intern(QByteArrayView name, size_t hash)
{
    qsizetype slot = slotOf(name, hash);
    if (m_slots[size_t(slot)] != 0)
        return m_slots[size_t(slot)] - 1;
    const auto id = quint32(size());
    m_bytes.insert(m_bytes.end(), name.begin(), name.end());
    m_starts.push_back(qsizetype(m_bytes.size()));
    m_hashes.push_back(quint32(hash));
    m_slots[size_t(slot)] = id + 1;
    // At most half full, so that a probe stays short.
    if (size_t(size()) * 2 > m_slots.size())
        grow();
    return id;
}

std::optional<quint32> NameTable::find(QByteArrayView name) const
{
    const quint32 entry = m_slots[size_t(slotOf(name, hashOf(name)))];
    if (entry == 0)
        return std::nullopt;
    return entry - 1;
}

QByteArrayView NameTable::name(quint32 id) const
{
    const qsizetype start = m_starts[id];
    return QByteArrayView(m_bytes.data() + start, m_starts[id + 1] - start);
}

QString nameText(QByteArrayView name)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless
                                                     | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(name);
}

} // namespace kv::scan
