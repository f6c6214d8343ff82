#pragma once

#include "core/text/scenerytext.h"

#include <QList>

namespace kv {

// How a view of a scenery-pack text is coloured: runs of text colour over character ranges, in the
// order they are applied (later runs paint over earlier ones).
enum class RunColour { Black, Orange, Red, Green };

// An entry's prefix shows whether it is enabled.
constexpr RunColour prefixColour(bool enabled)
{
    return enabled ? RunColour::Green : RunColour::Red;
}

struct ColourRun
{
    qsizetype start;
    qsizetype length;
    RunColour colour;
};

struct HighlightPlan
{
    QList<ColourRun> runs;
    // Offsets that point at no line (outside the text, or at its very end), each with the line
    // end the report shows for it: always 0, none.
    QList<std::pair<qint64, qint64>> badOffsets;
};

// Orange for each line that starts at an offset (with its line feed, or to the end of the text
// for a last line without one), then red for every
// "SCENERY_PACK_DISABLED " and green for every "SCENERY_PACK " anywhere in the text, in any case.
HighlightPlan planHighlights(const QString& text, const OffsetList& lineOffsets);

// The colours of a unified diff (as unifiedDiff writes it): removed lines red, added lines green,
// the file and hunk headers and the unchanged lines plain.
HighlightPlan planDifferenceHighlights(const QString& diff);

// The whole line around a caret: its start and its length without the line feed; a last line
// without a line feed runs to the end of the text.
std::pair<qsizetype, qsizetype> lineAround(const QString& text, qsizetype position);

} // namespace kv
