#include "lineindex.h"

#include "scenerytext.h"

#include <QChar>
#include <QHashFunctions>

#include <algorithm>
#include <cstring>

namespace kv {
namespace {

constexpr char16_t foldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Four UTF-16 units in a word: any unit outside ASCII has one of these bits.
constexpr quint64 NotAsciiBits = 0xFF80'FF80'FF80'FF80ULL;

// Four ASCII units with A to Z made lower case, all at once: a unit's bit 7 says whether it is at
// least 'A' (0x41 + 0x3F) or above 'Z' (0x5B + 0x25); the units are below 0x80, so nothing carries.
constexpr quint64 foldAsciiWord(quint64 word)
{
    constexpr quint64 Bit7 = 0x0080'0080'0080'0080ULL;
    const quint64 atLeastA = (word + 0x003F'003F'003F'003FULL) & Bit7;
    const quint64 aboveZ = (word + 0x0025'0025'0025'0025ULL) & Bit7;
    return word | ((atLeastA & ~aboveZ) >> 2);
}

// The two halves of the 128-bit product, folded together: every bit of each input reaches the
// output (the mixing step of wyhash).
inline quint64 mix(quint64 a, quint64 b)
{
#if defined(__SIZEOF_INT128__)
    __extension__ using Wide = unsigned __int128;
    const Wide product = Wide(a) * b;
    return quint64(product) ^ quint64(product >> 64);
#else
    const quint64 aLow = quint32(a), aHigh = a >> 32, bLow = quint32(b), bHigh = b >> 32;
    const quint64 lowLow = aLow * bLow, lowHigh = aLow * bHigh, highLow = aHigh * bLow;
    const quint64 middle = (lowLow >> 32) + quint32(lowHigh) + quint32(highLow);
    const quint64 low = (middle << 32) | quint32(lowLow);
    const quint64 high = aHigh * bHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
    return low ^ high;
#endif
}

constexpr quint64 HashKey0 = 0xa076'1d64'78bd'642fULL;
constexpr quint64 HashKey1 = 0xe703'7ed1'a0b4'28dbULL;
constexpr quint64 HashKey2 = 0x8ebc'6af0'9c88'c6e3ULL;

} // namespace

int compareIgnoringCase(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (x[i] >= 0x80 || y[i] >= 0x80) {
            // Folding outside ASCII may look at a whole surrogate pair; the text before is ASCII,
            // so the rest compares as it would in the whole.
            const int rest = a.mid(i).compare(b.mid(i), Qt::CaseInsensitive);
            return rest < 0 ? -1 : rest > 0 ? 1 : 0;
        }
        const char16_t fx = foldAscii(x[i]);
        const char16_t fy = foldAscii(y[i]);
        if (fx != fy)
            return fx < fy ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool equalIgnoringCase(QStringView a, QStringView b)
{
    // Folding keeps the length, so texts of different lengths never compare equal.
    if (a.size() != b.size())
        return false;
    if (std::equal(a.utf16(), a.utf16() + a.size(), b.utf16()))
        return true;
    return compareIgnoringCase(a, b) == 0;
}

bool startsWithIgnoringCase(QStringView text, QStringView asciiPrefix)
{
    if (text.size() < asciiPrefix.size())
        return false;
    const char16_t* x = text.utf16();
    const char16_t* y = asciiPrefix.utf16();
    for (qsizetype i = 0; i < asciiPrefix.size(); ++i) {
        // Some letters outside ASCII fold to ASCII ones (the Kelvin sign to k): let Qt decide.
        if (x[i] >= 0x80)
            return text.startsWith(asciiPrefix, Qt::CaseInsensitive);
        if (foldAscii(x[i]) != foldAscii(y[i]))
            return false;
    }
    return true;
}

void foldCase(QStringView text, char16_t* out)
{
    const char16_t* data = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i];
        if (c < 0x80) {
            out[i] = foldAscii(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(data[i + 1])) {
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, data[i + 1]));
            const bool pair = QChar::requiresSurrogates(folded);
            out[i] = pair ? QChar::highSurrogate(folded) : c;
            out[i + 1] = pair ? QChar::lowSurrogate(folded) : data[i + 1];
            ++i;
            continue;
        }
        const char32_t folded = QChar::toCaseFolded(char32_t(c));
        out[i] = QChar::requiresSurrogates(folded) ? c : char16_t(folded);
    }
}

QString foldedCase(QStringView text)
{
    QString result(text.size(), Qt::Uninitialized);
    foldCase(text, reinterpret_cast<char16_t*>(result.data()));
    return result;
}

quint64 foldedHash(QStringView text)
{
    // Keyed with the process's random seed, as Qt's own hashes are: a file cannot be made of lines
    // that all land on the same slots. Folded and hashed in one pass, four units at a time, as long
    // as the text is ASCII; from the first other unit on, the rest is folded into a buffer first
    // (folding may look at a whole surrogate pair). Either way the words hashed are those of the
    // folded text, so texts equal ignoring case hash alike.
    const quint64 seed = QHashSeed::globalSeed();
    const qsizetype n = text.size();
    const char16_t* units = text.utf16();
    quint64 state = mix(seed ^ HashKey0, quint64(n) ^ HashKey1);
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 word;
        std::memcpy(&word, units + i, sizeof word);
        if ((word & NotAsciiBits) != 0)
            break;
        state = mix(state ^ foldAsciiWord(word), HashKey2);
    }
    // The last one to three units, folded, go in a word of their own.
    char16_t last[4] = {};
    const qsizetype left = n - i;
    if (left < 4) {
        foldCase(text.sliced(i), last);
    } else {
        constexpr qsizetype OnStack = 256;
        char16_t buffer[OnStack];
        std::vector<char16_t> large;
        char16_t* folded = buffer;
        if (left > OnStack) {
            large.resize(size_t(left));
            folded = large.data();
        }
        foldCase(text.sliced(i), folded);
        qsizetype r = 0;
        for (; r + 4 <= left; r += 4) {
            quint64 word;
            std::memcpy(&word, folded + r, sizeof word);
            state = mix(state ^ word, HashKey2);
        }
        std::copy(folded + r, folded + left, last);
    }
    quint64 tail;
    std::memcpy(&tail, last, sizeof tail);
    return mix(state ^ tail, HashKey1 ^ seed);
}

EntryPrefix entryPrefixOf(QStringView line)
{
    // Both prefixes begin with "SCENERY_PACK": its twelve letters are compared once, without a
    // branch per letter. Bit 0x20 is ignored where the prefix has a letter.
    static constexpr char16_t Lower[] = u"scenery_pack";
    static constexpr char16_t CaseBit[] = {0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
                                           0x20, 0,    0x20, 0x20, 0x20, 0x20};
    constexpr qsizetype Common = 12;
    if (line.size() <= Common)
        return EntryPrefix::None;
    const char16_t* x = line.utf16();
    char16_t outside = 0;
    char16_t differ = 0;
    for (qsizetype i = 0; i < Common; ++i) {
        outside |= x[i];
        differ |= char16_t((x[i] | CaseBit[i]) ^ Lower[i]);
    }
    if (outside >= 0x80) {
        // Some letters outside ASCII fold to ASCII ones (the Kelvin sign to k): let Qt decide.
        if (startsWithIgnoringCase(line, PrefixDisabled))
            return EntryPrefix::Disabled;
        return startsWithIgnoringCase(line, PrefixEnabled) ? EntryPrefix::Enabled
                                                           : EntryPrefix::None;
    }
    if (differ != 0)
        return EntryPrefix::None;
    if (x[Common] == u' ')
        return EntryPrefix::Enabled;
    return startsWithIgnoringCase(line.sliced(Common), QStringView(PrefixDisabled).sliced(Common))
               ? EntryPrefix::Disabled
               : EntryPrefix::None;
}

qsizetype prefixLength(EntryPrefix prefix)
{
    switch (prefix) {
    case EntryPrefix::Enabled:
        return PrefixEnabled.size();
    case EntryPrefix::Disabled:
        return PrefixDisabled.size();
    case EntryPrefix::None:
        break;
    }
    return 0;
}

LineKey LineKey::of(QStringView line)
{
    LineKey key;
    key.prefix = entryPrefixOf(line);
    key.rest = line.sliced(prefixLength(key.prefix));
    key.restHash = foldedHash(key.rest);
    return key;
}

LineKey LineKey::counterpart() const
{
    LineKey other = *this;
    if (prefix == EntryPrefix::Enabled)
        other.prefix = EntryPrefix::Disabled;
    else if (prefix == EntryPrefix::Disabled)
        other.prefix = EntryPrefix::Enabled;
    return other;
}

QStringView LineKey::prefixText() const
{
    switch (prefix) {
    case EntryPrefix::Enabled:
        return PrefixEnabled;
    case EntryPrefix::Disabled:
        return PrefixDisabled;
    case EntryPrefix::None:
        break;
    }
    return {};
}

bool LineIndex::Slot::holds(const LineKey& key, quint32 keyCheck) const
{
    return check == keyCheck && equalIgnoringCase(QStringView(rest, restSize), key.rest);
}

LineIndex::LineIndex(const QList<QStringView>& lines)
{
    size_t capacity = 16;
    while (capacity < size_t(lines.size()) * 2)
        capacity <<= 1;
    m_slots.resize(capacity);
    m_mask = capacity - 1;
    m_ids.resize(size_t(lines.size()));
    m_counts.resize(size_t(lines.size()), 0);
    std::vector<LineKey> keys(size_t(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        keys[size_t(i)] = LineKey::of(lines.at(i));
    constexpr qsizetype Ahead = 8;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i + Ahead < lines.size())
            prefetch(keys[size_t(i + Ahead)]);
        const LineKey& key = keys[size_t(i)];
        const quint32 check = quint32(key.restHash >> 32);
        for (size_t at = key.restHash & m_mask;; at = (at + 1) & m_mask) {
            Slot& slot = m_slots[at];
            if (!slot.isFree() && !slot.holds(key, check))
                continue;
            if (slot.isFree()) {
                slot.rest = key.rest.utf16();
                slot.restSize = qint32(key.rest.size());
                slot.check = check;
            }
            qint32& first = slot.first[size_t(key.prefix)];
            if (first < 0)
                first = qint32(i);
            m_ids[size_t(i)] = first;
            ++m_counts[size_t(first)];
            break;
        }
    }
}

const LineIndex::Slot* LineIndex::slotFor(const LineKey& key) const
{
    const quint32 check = quint32(key.restHash >> 32);
    for (size_t at = key.restHash & m_mask;; at = (at + 1) & m_mask) {
        const Slot& slot = m_slots[at];
        if (slot.isFree())
            return nullptr;
        if (slot.holds(key, check))
            return &slot;
    }
}

LineIndex::Entry LineIndex::entryOf(const Slot* slot, EntryPrefix prefix) const
{
    if (!slot)
        return {};
    const qsizetype first = slot->first[size_t(prefix)];
    return first < 0 ? Entry{} : Entry{first, m_counts[size_t(first)]};
}

LineIndex::Entry LineIndex::find(const LineKey& key) const
{
    return entryOf(slotFor(key), key.prefix);
}

std::pair<LineIndex::Entry, LineIndex::Entry>
LineIndex::findWithCounterpart(const LineKey& key) const
{
    const Slot* slot = slotFor(key);
    return {entryOf(slot, key.prefix), entryOf(slot, key.counterpart().prefix)};
}

} // namespace kv
