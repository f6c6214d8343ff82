#pragma once

#include <QString>
#include <QStringList>

namespace kv {

class UserIO;

// The placeholder that marks where a value goes in a localised text.
inline const QString Placeholder = QStringLiteral("\u00BF%");

// Piece `piece` (from 1) of `text` cut at every placeholder. An out-of-range piece number shows the
// internal-error message and gives the empty text.
QString FracTexte(const QString& text, qint16 piece, UserIO& io);

// The text with its placeholders filled in order: piece 1 + value 1 + piece 2 + ...
QString FillPlaceholders(const QString& text, const QStringList& values, UserIO& io);
// The same where no one is there to be told of a text with too few placeholders (the values
// beyond its last one are then left out).
QString FillPlaceholders(const QString& text, const QStringList& values);

// A table cell holds one line: tabs and line breaks (which would split a saved table) become
// spaces.
QString oneLine(QString cell);

// direction true: "&" becomes "&&" (a caption shows the ampersand); false: "&&" becomes "&".
QString MenuLabEt(const QString& text, bool direction);

} // namespace kv
