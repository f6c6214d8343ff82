#pragma once

#include <QList>
#include <QString>

#include <optional>

// Pure text operations behind the display area's buttons: switching entries on and off, and the
// search step.
namespace kv {

enum class ToggleOp { Swap, SwitchOn, SwitchOff };

// Shift alone switches on, Control alone switches off; neither or both swap.
ToggleOp toggleOperation(bool shift, bool control);

struct ToggleResult
{
    QString text;
    qsizetype selectionStart = 0;
    qsizetype selectionLength = 0;
    // Where a prefix changed (its position in the old text) and by how many characters.
    QList<std::pair<qsizetype, qsizetype>> edits;
};

// Moves line-start offsets of the old text to the same lines of the toggled text.
QList<qint64> shiftOffsets(const QList<qint64>& offsets, const ToggleResult& toggled);

// Switches the entries whose line begins inside the selection [start, start + length) — or exactly
// at its start — between "SCENERY_PACK " and "SCENERY_PACK_DISABLED " (any letter case in, upper
// case out). The result selects the same lines. Nothing for an empty selection.
std::optional<ToggleResult> toggleEntries(const QString& text, qsizetype start, qsizetype length,
                                          ToggleOp op);

// Switches on every disabled entry of `text` whose line is one of `lines` (letter case ignored, as
// in every comparison of lines), as toggleEntries would; nothing when none is there.
std::optional<ToggleResult> enableLines(const QString& text, const QStringList& lines);

enum class SearchSound { NewMatch, SameMatch, NoMatch };

struct SearchResult
{
    qsizetype hit = -1; // start of the match, -1 for none
    SearchSound sound = SearchSound::NoMatch;
    bool selectionPastEnd = false; // the selection ran past the text's end (searched from the top)
};

// One press of the search button: the next occurrence of `needle` (any letter case) from the last
// character of the selection [start, start + length), wrapping to the top. A match that is the
// selection itself is looked for once more from the next character, so a one-character needle
// moves on too; SameMatch means it is the only occurrence.
SearchResult searchStep(const QString& haystack, const QString& needle, qsizetype start,
                        qsizetype length);

} // namespace kv
