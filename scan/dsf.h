#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace kv::scan {

// What the start of a DSF file says about the tile it covers.
struct DsfHeader
{
    enum class Status {
        Read,      // HEAD read; DEFN too unless the file is an overlay
        NeedMore,  // the atoms read so far go past the bytes given: give `wanted` bytes
        NotDsf,    // neither a raw DSF nor a 7-Zip archive
        Malformed, // a version, an atom size or a property table that cannot be right
        Unreadable,
    } status = Status::Unreadable;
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
};

// The first bytes of a raw DSF and of a 7-Zip archive.
inline constexpr char DsfCookie[] = "XPLNEDSF";
inline constexpr char SevenZipSignature[] = "7z\xBC\xAF\x27\x1C";

// Parses the start of a raw DSF: the cookie, master version 1, then the top-level atoms, by their
// sizes, up to HEAD/PROP and DEFN/TERT. `bytes` may be only the start of a file of `fileSize`
// bytes (-1 when unknown); an atom may not run into the 16-byte MD5 footer, nor past the end.
DsfHeader parseDsfStart(QByteArrayView bytes, qint64 fileSize);

// The definition tables of a DSF (its DEFN atom, after HEAD): every name the file uses, by kind.
struct DsfDefinitions
{
    DsfHeader::Status status = DsfHeader::Status::Unreadable;
    QStringList terrains; // TERT
    QStringList objects;  // OBJT
    QStringList polygons; // POLY: polygons, lines, facades, forests…
    QStringList networks; // NETW
    qint64 end = 0;       // where DEFN ends in the (decoded) file
    qint64 wanted = 0;    // for NeedMore
    QString reason;       // in French, when the status is not Read
    qint64 decoded = 0;   // bytes of the file read (or decompressed) to get this far
};

// A DEFN larger than this is not read (X-Plane's own hold a few thousand names, some 100 KB).
inline constexpr qint64 MaxDefnBytes = qint64(16) * 1024 * 1024;

// Parses the start of a raw DSF up to the end of DEFN, walking the atoms before it by their sizes
// only. Malformed, naming why, when no DEFN is reachable, DEFN is larger than MaxDefnBytes, its
// sub-atoms do not fill it exactly, or a name is not UTF-8, is empty, holds a control byte or lacks
// its final NUL: X-Plane cannot use such a file.
DsfDefinitions parseDsfDefinitions(QByteArrayView bytes, qint64 fileSize);

// Reads the DSF at `path`, raw or the single file of a 7-Zip archive, up to the end of its DEFN;
// an archive is decoded no further than that.
DsfDefinitions readDsfDefinitions(const QString& path);

// Reads what it takes of the DSF at `path`, raw or the single file of a 7-Zip archive, never
// more than `maxBytes` of it (decompressed), and never into a temporary file.
DsfHeader readDsfHeader(const QString& path, qint64 maxBytes = 256 * 1024);

} // namespace kv::scan
