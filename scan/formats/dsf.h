#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>

namespace kv::scan {

enum class DsfStatus {
    Read,      // HEAD read, and DEFN when the file has one
    NeedMore,  // the atoms read so far go past the bytes given: give `wanted` bytes
    NotDsf,    // neither a raw DSF nor a 7-Zip archive
    Malformed, // a version, an atom size or a property table that cannot be right
    Unreadable,
};

// The kinds of names a DSF's definitions hold, in the order of its tables.
enum class RefKind : quint8 { Terrain, Object, Polygon, Network };
inline constexpr int RefKinds = 4;

// The definition tables of a DSF (its DEFN atom): every name the file uses, by kind.
struct DsfDefinitions
{
    DsfStatus status = DsfStatus::Unreadable;
    // Each table's names as the file holds them, each ended by its NUL: TERT, OBJT, POLY
    // (polygons, lines, facades, forests…), NETW.
    std::array<QByteArray, RefKinds> tables;
    qint64 end = 0;     // where DEFN ends in the (decoded) file
    qint64 wanted = 0;  // for NeedMore
    QString reason;     // in French, when the status is not Read
    qint64 decoded = 0; // bytes of the file read (or decompressed) to get this far

    // Calls `use` with every name of table `kind`, in order.
    template <class Use> void forEachName(RefKind kind, Use use) const
    {
        const QByteArray& table = tables[size_t(kind)];
        qsizetype start = 0;
        for (qsizetype end = table.indexOf('\0'); end >= 0;
             start = end + 1, end = table.indexOf('\0', start))
            use(QByteArrayView(table).sliced(start, end - start));
    }
    QStringList names(RefKind kind) const;
};

// What the start of a DSF file says about the tile it covers.
struct DsfHeader
{
    using Status = DsfStatus;
    Status status = Status::Unreadable;
    bool overlay = false; // the property sim/overlay is 1
    // What the terrain definitions (DEFN/TERT) name: terrain files of the pack itself (an ortho
    // mesh), X-Plane's library ("lib/…", a landclass mesh), or nothing.
    bool terrainInPack = false;
    bool terrainFromLibrary = false;
    qint64 wanted = 0; // for NeedMore
    QString reason;    // in French, when the status is not Read
    // In French, when the status is Read but X-Plane may read the file otherwise than it looks.
    QString note;
    qint64 decoded = 0; // bytes of the file read (or decompressed) to get this far
    // What its DEFN names, read in the same pass: Read when X-Plane can use the tables, else why
    // not (none, too large, damaged).
    DsfDefinitions definitions;
};

// The first bytes of a raw DSF and of a 7-Zip archive.
inline constexpr char DsfCookie[] = "XPLNEDSF";
inline constexpr char SevenZipSignature[] = "7z\xBC\xAF\x27\x1C";

// A name longer than this is no path X-Plane could open (its paths are a few hundred bytes at
// most): the table holding it is damage, not a family of names.
inline constexpr qsizetype MaxNameBytes = 4096;

// A DEFN larger than this is not read (X-Plane's own hold a few thousand names, some 100 KB).
inline constexpr qint64 MaxDefnBytes = qint64(16) * 1024 * 1024;

// Parses the start of a raw DSF: the cookie, master version 1, then the top-level atoms, by their
// sizes, up to the end of HEAD and of DEFN, whose tables are its definitions: Malformed, naming
// why, when no DEFN is reachable, DEFN is larger than MaxDefnBytes, its sub-atoms do not fill it
// exactly, or a name is not UTF-8, is empty or longer than MaxNameBytes, holds a control byte or
// lacks its final NUL (X-Plane cannot use such tables; the header is still read). `bytes` may be
// only the start of a file of `fileSize` bytes (-1 when unknown); an atom may not run into the
// 16-byte MD5 footer, nor past the end.
DsfHeader parseDsfStart(QByteArrayView bytes, qint64 fileSize);

// Reads what it takes of the DSF at `path`, raw or the single file of a 7-Zip archive: its start up
// to the end of HEAD and DEFN, an archive decoded no further; never more than `maxBytes` of it
// (decompressed), and never into a temporary file.
inline constexpr qint64 MaxDsfStartBytes = MaxDefnBytes + 1024 * 1024;
DsfHeader readDsfHeader(const QString& path, qint64 maxBytes = MaxDsfStartBytes);

} // namespace kv::scan
