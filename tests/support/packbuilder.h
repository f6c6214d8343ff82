#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// Scenery packs made by the tests and the benchmark: DSF files (raw or in a 7-Zip archive), apt.dat
// and library.txt.
namespace kv::test {

struct DsfContent
{
    bool overlay = false;
    QStringList terrains;      // the TERT entries ("lib/…" or "terrain/…ter")
    qint64 padding = 0;        // bytes of a GEOD atom after the definitions, as real tiles have
    QStringList objects = {};  // OBJT
    QStringList polygons = {}; // POLY
    QStringList networks = {}; // NETW
};

// A 32-bit value as DSF and 7-Zip files store it, little-endian.
QByteArray le32(quint32 value);

// A DSF as Laminar's writer lays it out: cookie, version 1, HEAD{PROP}, DEFN{TERT}, GEOD, then a
// 16-byte footer. `geometry`, when given, is the GEOD atom's bytes instead of the padding.
QByteArray dsfBytes(const DsfContent& content, const QByteArray& geometry = {});

// An atom: its id stored little-endian, its size with its 8-byte header, then `payload`.
QByteArray atom(const char (&id)[5], const QByteArray& payload);

// Writes a 7-Zip archive holding `files` (name, content) with libarchive, LZMA-compressed at
// `level` (0: the library's default) or with another of its methods ("deflate", "bzip2",
// "store", "lzma2"). Returns whether it was written.
bool writeSevenZip(const QString& path, const QList<std::pair<QString, QByteArray>>& files,
                   int level = 0, const QByteArray& method = {});

// Bytes that do not compress, as a pack's textures and DSFs mostly do not; `seed` makes others.
QByteArray noise(qsizetype size, quint32 seed = 12345);

// A member of an archive the tests write: a file (its content), a folder ("name/"), or a link.
struct TestMember
{
    enum class Kind { File, Folder, SymLink, HardLink, Fifo };
    QByteArray path;
    QByteArray content; // a link's target
    Kind kind = Kind::File;
};
// Writes `members` in `format` ("zip", "zipstore" for a zip without compression, "7zip", "tar",
// "tar.gz"). Returns whether it was written.
bool writeArchive(const QString& path, const QByteArray& format, const QList<TestMember>& members);

// A one-file 7-Zip archive as 7-Zip itself lays it out: the packed file after the 32-byte
// signature header, then the end header, itself LZMA-packed when `packedHeader`.
struct SevenZipShape
{
    bool lzma2 = false; // else LZMA
    bool packedHeader = false;
};
QByteArray sevenZipBytes(const QString& name, const QByteArray& content, SevenZipShape shape);
// Any end header after `body`, with a signature header and CRCs that hold: for archives whose
// header lies.
QByteArray sevenZipAround(const QByteArray& body, const QByteArray& endHeader);
// 7-Zip's variable-length number.
QByteArray sevenZipNumber(quint64 value);

// An apt.dat with one land airport per ID, each with its datum on `lat`, `lon`.
QByteArray aptDat(const QList<std::pair<QByteArray, std::pair<double, double>>>& airports);

// A library.txt: its header, then these lines.
QByteArray libraryTxt(const QStringList& lines);

// The packs the library check's tests share, in the X-Plane folder `root`: "Airport", whose one
// DSF names `objects`; "MisterX", a library exporting mrx/a.obj; and X-Plane's own default scenery,
// exporting lib/x.obj. Returns whether every file was written.
bool writeCheckPacks(const QString& root, const QStringList& objects);

// A library.txt with one export.
inline const QByteArray LibraryTxt =
    "A\n800\nLIBRARY\n\nEXPORT lib/x/thing.obj objects/thing.obj\n";

} // namespace kv::test
