#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// The placeholder that marks where a value goes in a localised text.
inline const QString Placeholder = QStringLiteral("\u00BF%");

// Line break of the platform, used inside messages (scenery-pack texts use a line feed).
#ifdef Q_OS_WIN
inline const QString PlatformEol = QStringLiteral("\r\n");
#else
inline const QString PlatformEol = QStringLiteral("\n");
#endif

// The text with its placeholders filled in order: piece 1 + value 1 + piece 2 + ... A placeholder
// without a value is left empty, and the values beyond the last placeholder are left out (the
// form that tells the user of such a text is in core/userio/userio.h).
QString FillPlaceholders(const QString& text, const QStringList& values);

// A size of files as the program's texts write it, in French units ("3,4 Mo", "118 octets").
QString sizeText(qint64 bytes);

// A table cell holds one line: tabs and line breaks (which would split a saved table) become
// spaces.
QString oneLine(QString cell);

// The text as a terminal may show it: line breaks as \n and \r, tabs as \t, the other C0 controls
// and DEL as \xNN, the C1 controls and the line and paragraph separators as \uNNNN (as folder names
// with such characters are shown); with `keepLineFeeds`, a line feed stays one.
QString escapedControls(QStringView text, bool keepLineFeeds = false);

// direction true: "&" becomes "&&" (a caption shows the ampersand); false: "&&" becomes "&".
QString MenuLabEt(const QString& text, bool direction);

} // namespace kv
