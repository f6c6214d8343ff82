/*
 * Works out how a text of scenery entries changes when entries are switched on or off, leaving the
 * caller's strings untouched. toggleEntries and enableLines return the new text with a list of
 * edits, each a position in the old text and a change in length. shiftOffsets reads that list to
 * carry old line starts over, so its offsets must belong to the text the result was made from.
 * searchStep stands apart and keeps no state: the caller passes in the current selection at each
 * press.
 */
#include "textedit.h"

#include "core/text/scenerytext.h"

#include <QSet>

namespace kv {

ToggleOp toggleOperation(bool shift, bool control)
{
    if (shift && !control)
        return ToggleOp::SwitchOn;
    if (control && !shift)
        return ToggleOp::SwitchOff;
    return ToggleOp::Swap;
}

namespace {

// One left-to-right pass over the selected text; every pattern starts with the line ending, and
// the two prefixes differ at their thirteenth character, so no match can overlap another and
// swapping needs no placeholder.
QString transform(const QString& selected, ToggleOp op, qsizetype origin,
                  QList<std::pair<qsizetype, qsizetype>>& edits)
{
    const QString on = TxtEoF + PrefixEnabled;
    const QString off = TxtEoF + PrefixDisabled;
    QString result;
    result.reserve(selected.size() + selected.size() / 8);
    qsizetype i = 0;
    while (i < selected.size()) {
        const QStringView rest = QStringView(selected).mid(i);
        if (op != ToggleOp::SwitchOff && rest.startsWith(off, Qt::CaseInsensitive)) {
            // The position skips the line ending, so it is the line's first character in the old
            // text. Switching on shortens the line: 13 - 22 = -9.
            edits.append({origin + i + TxtEoF.size(), on.size() - off.size()});
            result += on;
            i += off.size();
        } else if (op != ToggleOp::SwitchOn && rest.startsWith(on, Qt::CaseInsensitive)) {
            edits.append({origin + i + TxtEoF.size(), off.size() - on.size()});
            result += off;
            i += on.size();
        } else {
            result += selected.at(i);
            ++i;
        }
    }
    return result;
}

} // namespace

std::optional<ToggleResult> toggleEntries(const QString& text, qsizetype start, qsizetype length,
                                          ToggleOp op)
{
    if (length < 1 || start < 0 || start + length > text.size())
        return std::nullopt;
    QString selected = text.mid(start, length);
    qsizetype w = start;
    qsizetype n = length;
    // transform knows an entry only by the line ending before it, so a selection starting right at
    // a line takes that line ending in too.
    const bool extended = start > LgTxtEoF && QStringView(text).mid(start - 1, LgTxtEoF) == TxtEoF;
    if (extended) {
        selected.prepend(TxtEoF);
        n += LgTxtEoF;
        w = start - LgTxtEoF;
    }
    ToggleResult result;
    const QString changed = transform(selected, op, w, result.edits);
    result.text = text.left(w) + changed + text.mid(w + n);
    result.selectionStart = start;
    // The borrowed line ending is not part of the selection: a selected 14-character enabled line
    // comes back as 23 characters once switched off.
    result.selectionLength = changed.size() - (extended ? LgTxtEoF : 0);
    return result;
}

std::optional<ToggleResult> enableLines(const QString& text, const QStringList& lines)
{
    QSet<QString> wanted;
    for (const QString& line : lines)
        wanted.insert(line.toCaseFolded());
    ToggleResult result;
    const qsizetype delta = PrefixEnabled.size() - PrefixDisabled.size();
    qsizetype start = 0;
    // The bound includes text.size(), where the last line may be empty; after the last line, start
    // lies beyond it and the loop ends.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(TxtEoF, start);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).sliced(start, end - start);
        if (line.startsWith(PrefixDisabled, Qt::CaseInsensitive)
            && wanted.contains(line.toString().toCaseFolded()))
            result.edits.append({start, delta});
        start = end + LgTxtEoF;
    }
    if (result.edits.isEmpty())
        return std::nullopt;
    result.text = text;
    // Working from the last edit to the first keeps the earlier positions valid, as they count in
    // the old text.
    for (auto it = result.edits.crbegin(); it != result.edits.crend(); ++it)
        result.text.replace(it->first, PrefixDisabled.size(), PrefixEnabled);
    return result;
}

QList<qint64> shiftOffsets(const QList<qint64>& offsets, const ToggleResult& toggled)
{
    QList<qint64> shifted;
    shifted.reserve(offsets.size());
    for (const qint64 offset : offsets) {
        qint64 moved = offset;
        // Old offsets are compared with old positions, and an edit at the offset itself does not
        // move it. With edits of -9 at 0 and 30, offset 30 becomes 21 and offset 60 becomes 42.
        for (const auto& [position, delta] : toggled.edits) {
            if (position < offset)
                moved += delta;
        }
        shifted << moved;
    }
    return shifted;
}

SearchResult searchStep(const QString& haystack, const QString& needle, qsizetype start,
                        qsizetype length)
{
    SearchResult result;
    if (haystack.size() < start + length) {
        result.selectionPastEnd = true;
        start = 0;
        length = 0;
    }
    const auto find = [&](qsizetype from) {
        qsizetype hit = haystack.indexOf(needle, std::max<qsizetype>(0, from), Qt::CaseInsensitive);
        // With start and length both 0 the first search already began at the top, so there is
        // nothing to wrap to.
        if (hit < 0 && start + length > 0)
            hit = haystack.indexOf(needle, 0, Qt::CaseInsensitive);
        return hit;
    };
    qsizetype hit = find(start + length - 1);
    if (hit < 0)
        return result;
    const bool isSelection = hit == start && needle.size() == length;
    // For "a" in "abab" with the first "a" selected, the first search finds 0 again and this one
    // finds 2. A lone occurrence wraps back to start, which gives SameMatch.
    if (isSelection)
        hit = find(start + 1);
    result.hit = hit;
    result.sound =
        hit == start && needle.size() == length ? SearchSound::SameMatch : SearchSound::NewMatch;
    return result;
}

} // namespace kv
