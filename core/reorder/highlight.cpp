#include "highlight.h"

namespace kv {
namespace {

void addPrefixRuns(const QString& text, const QString& prefix, RunColour colour,
                   QList<ColourRun>& runs)
{
    for (qsizetype p = text.indexOf(prefix, 0, Qt::CaseInsensitive); p >= 0;
         p = text.indexOf(prefix, p + prefix.size(), Qt::CaseInsensitive))
        runs.append({p, prefix.size(), colour});
}

} // namespace

HighlightPlan planHighlights(const QString& text, const OffsetList& lineOffsets)
{
    HighlightPlan plan;
    plan.runs.append({0, text.size(), RunColour::Black});
    for (const qint64 o : lineOffsets) {
        // A line starts at o when o is inside the text; the last line may end without a line feed.
        if (o < 0 || o >= text.size()) {
            plan.badOffsets.append({o, 0}); // no line there, so no line end either
            continue;
        }
        const qsizetype eol = text.indexOf(TxtEoF, o);
        const qint64 e = eol < 0 ? text.size() : eol + 1;
        plan.runs.append({qsizetype(o), qsizetype(e - o), RunColour::Orange});
    }
    addPrefixRuns(text, PrefixDisabled, prefixColour(false), plan.runs);
    addPrefixRuns(text, PrefixEnabled, prefixColour(true), plan.runs);
    return plan;
}

HighlightPlan planDifferenceHighlights(const QString& diff)
{
    HighlightPlan plan;
    plan.runs.append({0, diff.size(), RunColour::Black});
    // The two file headers come first; after them a line's first character says what it is, so a
    // removed line that reads "-- x" is not taken for a header.
    qsizetype start = 0;
    for (int line = 0; start < diff.size(); ++line) {
        const qsizetype eol = diff.indexOf(TxtEoF, start);
        const qsizetype end = eol < 0 ? diff.size() : eol + LgTxtEoF;
        if (line >= 2) {
            const QChar mark = diff.at(start);
            if (mark == u'-')
                plan.runs.append({start, end - start, RunColour::Red});
            else if (mark == u'+')
                plan.runs.append({start, end - start, RunColour::Green});
        }
        start = end;
    }
    return plan;
}

std::pair<qsizetype, qsizetype> lineAround(const QString& text, qsizetype position)
{
    const qsizetype length = text.size();
    position = std::clamp<qsizetype>(position, 0, length);
    while (position >= LgTxtEoF && text.at(position - LgTxtEoF) != TxtEoF.at(0))
        --position;
    qsizetype e = position;
    while (e < length && text.at(e) != TxtEoF.at(0))
        ++e;
    return {position, e - position};
}

} // namespace kv
