#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace kv::scan {

// The one file of a plain 7-Zip archive, the kind DSF tiles are shipped in: one LZMA or LZMA2
// stream, the header at the end plain or itself LZMA-packed. Only the archive's end header and
// the packed bytes that the wanted start of the file needs are read; the dictionary is cut to what
// is decoded, so memory does not grow with the file. Any other sound archive is `Other`, for a
// general reader to open; a broken one is not handed on.
class SevenZipFile
{
public:
    enum class Layout {
        OneFile,      // decodable here
        SeveralFiles, // more than one entry (files or folders)
        Other,        // another method, several coders (encryption, filters): for a general reader
        // Signature header or end header wrong, cut, out of the file, over 1 MiB, packed by another
        // method than LZMA, or with a count larger than the header can describe: unreadable, and
        // never handed to a general reader, which would allocate what the counts say.
        Broken,
    };

    // Reads the layout of the archive at `path`; no more than `limit` bytes of its file will be
    // decoded.
    SevenZipFile(const QString& path, qint64 limit);
    ~SevenZipFile();
    SevenZipFile(const SevenZipFile&) = delete;
    SevenZipFile& operator=(const SevenZipFile&) = delete;

    Layout layout() const;
    // The file's size once decoded (OneFile only).
    qint64 size() const;
    // Decodes the file's first bytes into `data` until it holds `total` of them (at most the
    // limit), the whole file, or what the packed bytes give; `data` must hold what earlier calls
    // gave. False on a decoding error or on packed bytes out of all proportion to the limit.
    bool decodeTo(QByteArray& data, qint64 total);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace kv::scan
