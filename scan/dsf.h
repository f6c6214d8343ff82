#pragma once

#include <QByteArrayView>
#include <QString>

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

// Reads what it takes of the DSF at `path`, raw or the single file of a 7-Zip archive, never
// more than `maxBytes` of it (decompressed), and never into a temporary file.
DsfHeader readDsfHeader(const QString& path, qint64 maxBytes = 256 * 1024);

} // namespace kv::scan
