#include "lineindex.h"

#include "scenerytext.h"

#include <QChar>
#include <QHashFunctions>

#include <algorithm>

namespace kv {
namespace {

constexpr char16_t foldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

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

size_t foldedHash(QStringView text)
{
    // Keyed with the process's random seed, as Qt's own hashes are: a file cannot be made of lines
    // that all land on the same slots.
    constexpr qsizetype OnStack = 256;
    char16_t buffer[OnStack];
    std::vector<char16_t> large;
    char16_t* folded = buffer;
    if (text.size() > OnStack) {
        large.resize(size_t(text.size()));
        folded = large.data();
    }
    foldCase(text, folded);
    return qHashBits(folded, size_t(text.size()) * sizeof(char16_t), QHashSeed::globalSeed());
}

LineKey LineKey::of(QStringView line)
{
    LineKey key;
    if (startsWithIgnoringCase(line, PrefixDisabled)) {
        key.prefix = EntryPrefix::Disabled;
        key.rest = line.mid(PrefixDisabled.size());
    } else if (startsWithIgnoringCase(line, PrefixEnabled)) {
        key.prefix = EntryPrefix::Enabled;
        key.rest = line.mid(PrefixEnabled.size());
    } else {
        key.rest = line;
    }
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
