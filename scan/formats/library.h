#pragma once

#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace kv::scan {

// What a library.txt exports: the virtual paths other packs may name.
struct LibraryExports
{
    bool header = false; // "A" or "I", a version, "LIBRARY": without it X-Plane reads nothing
    // Paths exported by EXPORT, EXPORT_EXTEND, EXPORT_EXCLUDE, the seasonal and ratio kinds, each
    // once, in file order; and those exported by EXPORT_BACKUP only as stand-ins. Their bytes as
    // written: DSF files name them byte for byte (nameText gives their text).
    QByteArrayList paths;
    QByteArrayList backups;
    QStringList notes; // in French
};

// Parses the text of a library.txt: CR LF or LF, blanks or tabs, a real path that may hold
// blanks. Lines of other kinds (PUBLIC, PRIVATE, DEPRECATED, REGION…, comments) export nothing and
// the exports after them still count; an export without a real path exports nothing. Bytes that
// are not UTF-8 do not stop the reading.
LibraryExports parseLibraryTxt(QByteArrayView bytes);

// Reads the library.txt at `path`, at most `maxBytes` of it (a note says when it was cut).
inline constexpr qint64 MaxLibraryTxtBytes = qint64(64) * 1024 * 1024;
LibraryExports readLibraryTxt(const QString& path, qint64 maxBytes = MaxLibraryTxtBytes);

} // namespace kv::scan
