#include "dsf.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/formats/nametable.h"
#include "scan/formats/sevenzipstart.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace kv::scan {
namespace {

constexpr qsizetype HeaderSize = 12; // cookie and master version
constexpr qsizetype AtomHeaderSize = 8;
constexpr qsizetype FooterSize = 16; // MD5 of everything before it
// A DSF has a handful of top-level atoms (HEAD, DEFN, GEOD, DEMS, CMDS); a file of thousands of
// tiny ones is not one X-Plane wrote.
constexpr int MaxAtoms = 64;

// Atom ids are four-character constants stored little-endian: 'HEAD' reads "DAEH" on disk.
constexpr quint32 atomId(const char (&name)[5])
{
    return quint32(quint8(name[0])) << 24 | quint32(quint8(name[1])) << 16
           | quint32(quint8(name[2])) << 8 | quint32(quint8(name[3]));
}
constexpr quint32 Head = atomId("HEAD");
constexpr quint32 Prop = atomId("PROP");
constexpr quint32 Defn = atomId("DEFN");
constexpr quint32 Tert = atomId("TERT");
constexpr quint32 Objt = atomId("OBJT");
constexpr quint32 Poly = atomId("POLY");
constexpr quint32 Netw = atomId("NETW");

quint32 readLe32(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

// How far to read next when the parser wants `wanted` bytes and `have` are here: at least twice as
// far each time, so that a start of many small atoms is parsed a few times, not once per atom;
// never past `maxBytes`.
qint64 nextRead(qint64 wanted, qint64 have, qint64 maxBytes)
{
    return std::min(std::max(wanted, 2 * have), maxBytes);
}

template <class Result = DsfHeader> Result failed(DsfHeader::Status status, const QString& reason)
{
    Result result;
    result.status = status;
    result.reason = reason;
    return result;
}

// The NUL-terminated strings of a string table. A last string without its NUL ends with the
// table (X-Plane's reader runs on past it); `unterminated`, when given, says there was one.
QList<QByteArrayView> strings(QByteArrayView table, bool* unterminated = nullptr)
{
    QList<QByteArrayView> result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (table.at(i) == '\0') {
            result << table.sliced(start, i - start);
            start = i + 1;
        }
    }
    if (start < table.size())
        result << table.sliced(start);
    if (unterminated)
        *unterminated = start < table.size();
    return result;
}

// An integer property as X-Plane reads it (atoi): blanks, a sign, then digits up to the first
// other byte; nothing readable is 0. `plain` says whether the text was an integer and nothing else.
qint64 integerProperty(QByteArrayView text, bool& plain)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == ' ' || (text.at(i) >= '\t' && text.at(i) <= '\r')))
        ++i;
    const qsizetype blanks = i;
    const bool negative = i < text.size() && text.at(i) == '-';
    if (i < text.size() && (text.at(i) == '-' || text.at(i) == '+'))
        ++i;
    const qsizetype digitsFrom = i;
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= '0' && text.at(i) <= '9'; ++i)
        value = std::min<qint64>(value * 10 + (text.at(i) - '0'), qint64(1) << 40);
    // Written as X-Plane's tools write it: no blank, no plus sign, no leading zero, nothing after.
    plain = blanks == 0 && i > digitsFrom && i == text.size()
            && text == QByteArray::number(negative ? -value : value);
    return negative ? -value : value;
}

// The sub-atom `id` of an atom of atoms, or nullopt; sets `bad` when a size cannot be right.
std::optional<QByteArrayView> subAtom(QByteArrayView atom, quint32 id, bool& bad)
{
    qsizetype at = 0;
    while (at + AtomHeaderSize <= atom.size()) {
        const quint32 subId = readLe32(atom, at);
        const qint64 size = qint32(readLe32(atom, at + 4));
        if (size < AtomHeaderSize || size > atom.size() - at) {
            bad = true;
            return std::nullopt;
        }
        if (subId == id)
            return atom.sliced(at + AtomHeaderSize, size - AtomHeaderSize);
        at += size;
    }
    return std::nullopt;
}

DsfHeader needMore(qint64 wanted)
{
    DsfHeader more;
    more.status = DsfHeader::Status::NeedMore;
    more.wanted = wanted;
    return more;
}

// The start every DSF has: the cookie, then master version 1. Nullopt when it holds; else what the
// parser returns (not a DSF, malformed, or more bytes wanted).
std::optional<DsfHeader> checkedStart(QByteArrayView bytes, qint64 fileSize)
{
    if (!QByteArrayView(DsfCookie, 8).startsWith(bytes.first(std::min<qsizetype>(bytes.size(), 8))))
        return failed(DsfHeader::Status::NotDsf, Localisation::Scan_PasDsf());
    if (bytes.size() < HeaderSize) {
        if (fileSize >= 0 && fileSize < HeaderSize)
            return failed(DsfHeader::Status::Malformed, Localisation::Scan_DsfTronque());
        return needMore(HeaderSize);
    }
    if (readLe32(bytes, 8) != 1)
        return failed(DsfHeader::Status::Malformed, Localisation::Scan_DsfVersion());
    return std::nullopt;
}

// The header of the `count`th top-level atom, at `at`: its id and size, a size that ends before
// `end` (the footer). Nullopt when it is read; else what the parser returns (too many atoms, a
// size that cannot be right, or more bytes wanted).
std::optional<DsfHeader> atomAt(QByteArrayView bytes, qint64 at, qint64 end, int count, quint32& id,
                                qint64& size)
{
    if (count > MaxAtoms)
        return failed(
            DsfHeader::Status::Malformed,
            FillPlaceholders(Localisation::Scan_DsfTropAtomes(), {QString::number(MaxAtoms)}));
    if (at + AtomHeaderSize > bytes.size())
        return needMore(at + AtomHeaderSize);
    id = readLe32(bytes, at);
    size = qint32(readLe32(bytes, at + 4));
    if (size < AtomHeaderSize || size > end - at)
        return failed(DsfHeader::Status::Malformed,
                      FillPlaceholders(Localisation::Scan_DsfAtome(), {QString::number(at)}));
    return std::nullopt;
}

// Whether a definition table holds names X-Plane can use: UTF-8 text, none empty nor longer than
// MaxNameBytes, without a control byte, each ended by its NUL. Sets `why` when not.
bool usableTable(QByteArrayView table, QString& why)
{
    if (table.isEmpty())
        return true;
    if (table.back() != '\0') {
        why = Localisation::Scan_DefnSansNul();
        return false;
    }
    // Eight bytes at a time: a word with no byte below 0x20 (NUL included) and no DEL is passed at
    // once; only the others, about one in four in real tables, are looked at byte by byte.
    constexpr quint64 Ones = 0x0101010101010101ULL;
    constexpr quint64 Highs = 0x8080808080808080ULL;
    const auto hasLow = [](quint64 w) { return ((w - 0x20 * Ones) & ~w & Highs) != 0; };
    const auto hasDel = [](quint64 w) {
        return (((w ^ (0x7F * Ones)) - Ones) & ~(w ^ (0x7F * Ones)) & Highs) != 0;
    };
    qsizetype i = 0;
    qsizetype nameStart = 0;
    const auto tooLong = [&](qsizetype end) {
        if (end - nameStart <= MaxNameBytes)
            return false;
        why =
            FillPlaceholders(Localisation::Scan_DefnNomTropLong(), {QString::number(MaxNameBytes)});
        return true;
    };
    while (i < table.size()) {
        if (i + 8 <= table.size()) {
            const auto word = qFromUnaligned<quint64>(table.data() + i);
            if (!hasLow(word) && !hasDel(word)) {
                i += 8;
                if (tooLong(i))
                    return false;
                continue;
            }
        }
        const qsizetype end = std::min(i + 8, table.size());
        for (; i < end; ++i) {
            const char c = table.at(i);
            if (c == '\0') {
                if (i == 0 || table.at(i - 1) == '\0') {
                    why = Localisation::Scan_DefnVide();
                    return false;
                }
                if (tooLong(i))
                    return false;
                nameStart = i + 1;
            } else if (quint8(c) < 0x20 || c == 0x7F) {
                why = Localisation::Scan_DefnControle();
                return false;
            }
        }
    }
    if (!table.isValidUtf8()) {
        why = Localisation::Scan_DefnPasUtf8();
        return false;
    }
    return true;
}

DsfDefinitions defnTooLarge()
{
    return failed<DsfDefinitions>(
        DsfHeader::Status::Malformed,
        FillPlaceholders(Localisation::Scan_DefnTropGrand(),
                         {QString::number(MaxDefnBytes / (1024 * 1024))}));
}

// The tables of a DEFN atom's content, which they fill exactly; DEMN (raster names) holds no file.
DsfDefinitions definitionsOf(QByteArrayView defn)
{
    const auto malformed = [](const QString& why) {
        return failed<DsfDefinitions>(DsfHeader::Status::Malformed, why);
    };
    DsfDefinitions result;
    qsizetype sub = 0;
    while (sub < defn.size()) {
        if (sub + AtomHeaderSize > defn.size())
            return malformed(Localisation::Scan_DefnSousAtomes());
        const quint32 subId = readLe32(defn, sub);
        const qint64 subSize = qint32(readLe32(defn, sub + 4));
        if (subSize < AtomHeaderSize || subSize > defn.size() - sub)
            return malformed(Localisation::Scan_DefnSousAtomes());
        const int kind = subId == Tert   ? int(RefKind::Terrain)
                         : subId == Objt ? int(RefKind::Object)
                         : subId == Poly ? int(RefKind::Polygon)
                         : subId == Netw ? int(RefKind::Network)
                                         : -1;
        if (kind >= 0) {
            const QByteArrayView table =
                defn.sliced(sub + AtomHeaderSize, subSize - AtomHeaderSize);
            QString why;
            if (!usableTable(table, why))
                return malformed(why);
            result.tables[size_t(kind)] += table;
        }
        sub += subSize;
    }
    result.status = DsfHeader::Status::Read;
    return result;
}

} // namespace

DsfHeader parseDsfStart(QByteArrayView bytes, qint64 fileSize)
{
    if (std::optional<DsfHeader> refused = checkedStart(bytes, fileSize))
        return *refused;
    // Atoms end before the footer; when the size is unknown, at most at the end of what is here.
    const qint64 end = fileSize >= 0 ? fileSize - FooterSize : std::numeric_limits<qint64>::max();
    DsfHeader header;
    header.definitions =
        failed<DsfDefinitions>(DsfHeader::Status::Malformed, Localisation::Scan_DefnAbsent());
    bool headRead = false;
    bool defnRead = false;
    qint64 at = HeaderSize;
    int atoms = 0;
    while (!(headRead && defnRead)) {
        if (at + AtomHeaderSize > end)
            break; // no more atoms
        quint32 id = 0;
        qint64 size = 0;
        if (std::optional<DsfHeader> refused = atomAt(bytes, at, end, ++atoms, id, size))
            return *refused;
        if (id == Defn && size - AtomHeaderSize > MaxDefnBytes) {
            // Too large to be X-Plane's: the header stands without its definitions.
            defnRead = true;
            header.definitions = defnTooLarge();
        } else if (id == Head || id == Defn) {
            if (at + size > bytes.size())
                return needMore(at + size);
            const QByteArrayView atom = bytes.sliced(at + AtomHeaderSize, size - AtomHeaderSize);
            bool bad = false;
            if (id == Head) {
                headRead = true;
                if (const auto prop = subAtom(atom, Prop, bad)) {
                    bool unterminated = false;
                    const QList<QByteArrayView> table = strings(*prop, &unterminated);
                    if (table.size() % 2 != 0)
                        return failed(DsfHeader::Status::Malformed,
                                      Localisation::Scan_DsfProprietes());
                    QStringList notes;
                    if (unterminated)
                        notes << Localisation::Scan_DsfProprietesSansNul();
                    for (qsizetype i = 0; i + 1 < table.size(); i += 2) {
                        if (table.at(i) != "sim/overlay")
                            continue;
                        bool plain = true;
                        header.overlay = integerProperty(table.at(i + 1), plain) != 0;
                        if (!plain)
                            notes << FillPlaceholders(
                                Localisation::Scan_DsfOverlayValeur(),
                                {oneLine(QString::fromUtf8(table.at(i + 1)).left(40)),
                                 header.overlay ? u"1"_s : u"0"_s});
                    }
                    header.note = notes.join(u" ; "_s);
                }
            } else {
                defnRead = true;
                header.definitions = definitionsOf(atom);
                header.definitions.end = at + size;
                if (const auto tert = subAtom(atom, Tert, bad)) {
                    for (const QByteArrayView terrain : strings(*tert)) {
                        if (terrain.startsWith("lib/"))
                            header.terrainFromLibrary = true;
                        else if (terrain.contains('/') || terrain.endsWith(".ter"))
                            header.terrainInPack = true;
                    }
                }
            }
            if (bad)
                return failed(
                    DsfHeader::Status::Malformed,
                    FillPlaceholders(Localisation::Scan_DsfSousAtome(), {QString::number(at)}));
        }
        at += size;
    }
    if (!headRead)
        return failed(DsfHeader::Status::Malformed, Localisation::Scan_DsfSansHead());
    header.status = DsfHeader::Status::Read;
    return header;
}

namespace {

// The header of a file decoded from its start as far as the parser asks: `fill(data, target)`
// decodes until `data` holds `target` bytes or the file ends, and returns an error text or
// nothing. `fileSize` is the decoded file's size, -1 when unknown.
using Fill = std::function<QString(QByteArray& data, qint64 target)>;

DsfHeader tooLarge(qint64 maxBytes, qint64 decoded)
{
    DsfHeader result = failed(DsfHeader::Status::Malformed,
                              FillPlaceholders(Localisation::Scan_DsfEnteteTropGrand(),
                                               {QString::number(maxBytes / 1024)}));
    result.decoded = decoded;
    return result;
}

DsfHeader parseDecoded(const Fill& fill, qint64 fileSize, qint64 maxBytes, QByteArray& data)
{
    // Decoded exactly as far as the parser asks (the next atom's header, then the end of the atom
    // it needs) and not one byte further.
    qint64 wanted = HeaderSize + AtomHeaderSize;
    for (;;) {
        const qint64 target = std::min(wanted, maxBytes);
        if (const QString error = fill(data, target); !error.isEmpty()) {
            DsfHeader result = failed(DsfHeader::Status::Unreadable,
                                      FillPlaceholders(Localisation::Scan_7zErreur(), {error}));
            result.decoded = data.size();
            return result;
        }
        DsfHeader result = parseDsfStart(data, data.size() < target ? data.size() : fileSize);
        result.decoded = data.size();
        if (result.status != DsfHeader::Status::NeedMore)
            return result;
        if (result.wanted > maxBytes || data.size() < target)
            return tooLarge(maxBytes, data.size());
        wanted = result.wanted;
    }
}

// The single file of a 7-Zip archive, decoded no further than the header needs.
DsfHeader readSevenZip(const QString& path, qint64 maxBytes)
{
    SevenZipStart archive(path, maxBytes);
    if (archive.refusal() != SevenZipStart::Refusal::None)
        return failed(archive.refusal() == SevenZipStart::Refusal::Malformed
                          ? DsfHeader::Status::Malformed
                          : DsfHeader::Status::Unreadable,
                      archive.reason());
    QByteArray data;
    DsfHeader header = parseDecoded(
        [&](QByteArray& bytes, qint64 target) { return archive.decodeTo(bytes, target); },
        archive.size(), maxBytes, data);
    if (header.status == DsfHeader::Status::Read && archive.holdsAnother(data.size())) {
        const qint64 decoded = header.decoded;
        header = failed(DsfHeader::Status::Malformed, Localisation::Scan_7zPlusieurs());
        header.decoded = decoded;
    }
    return header;
}

} // namespace

DsfHeader readDsfHeader(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(DsfHeader::Status::Unreadable, Localisation::Scan_FichierIllisible());
    const qint64 fileSize = file.size();
    QByteArray data = file.read(std::min<qint64>(16 * 1024, maxBytes));
    if (data.startsWith(QByteArrayView(SevenZipSignature, 6))) {
        file.close();
        return readSevenZip(path, maxBytes);
    }
    for (;;) {
        DsfHeader result = parseDsfStart(data, fileSize);
        result.decoded = data.size();
        if (result.status != DsfHeader::Status::NeedMore)
            return result;
        if (result.wanted > maxBytes)
            return tooLarge(maxBytes, data.size());
        const QByteArray more =
            file.read(nextRead(result.wanted, data.size(), maxBytes) - data.size());
        if (more.isEmpty())
            return failed(DsfHeader::Status::Malformed, Localisation::Scan_DsfTronque());
        data += more;
    }
}

QStringList DsfDefinitions::names(RefKind kind) const
{
    QStringList list;
    forEachName(kind, [&](QByteArrayView name) { list << nameText(name); });
    return list;
}

} // namespace kv::scan
