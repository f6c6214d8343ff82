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

// A table cell holds one line: tabs and line breaks (which would split a saved table) become
// spaces.
QString oneLine(QString cell);

// direction true: "&" becomes "&&" (a caption shows the ampersand); false: "&&" becomes "&".
QString MenuLabEt(const QString& text, bool direction);

} // namespace kv
