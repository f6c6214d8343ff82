// Any lines, crafted or not, into the line index: every look-up must give what a plain scan gives
// (the first line equal ignoring case, and how many there are), for a line and its counterpart.
#include "core/text/lineindex.h"
#include "core/text/scenerytext.h"
#include "fuzz/fuzzcheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <iterator>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// The plain scan: first index of a line equal to `line` ignoring case, and the count.
LineIndex::Entry scan(const QList<QStringView>& lines, QStringView line)
{
    LineIndex::Entry entry;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (sameLine(lines.at(i), line)) {
            if (entry.first < 0)
                entry.first = i;
            ++entry.count;
        }
    }
    return entry;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // Lines built from pieces the index treats specially, so that equal rests, both prefixes and
    // letters that fold alike meet often.
    static const QString Pieces[] = {PrefixEnabled,        PrefixDisabled, u"scenery_pack "_s,
                                     u"Custom Scenery/"_s, u"K"_s,         u"\u212A"_s,
                                     u"\u017F"_s,          u"s"_s,         u"\U0001D400"_s,
                                     u"\u00DF"_s,          u"/"_s,         u" "_s};
    QStringList owned;
    while (input.remaining_bytes() > 0 && owned.size() < 400) {
        QString line;
        const int parts = input.ConsumeIntegralInRange(0, 6);
        for (int p = 0; p < parts; ++p) {
            if (input.ConsumeBool())
                line += Pieces[input.ConsumeIntegralInRange<size_t>(0, std::size(Pieces) - 1)];
            else
                line += QChar(input.ConsumeIntegral<char16_t>());
        }
        owned << line;
    }
    QList<QStringView> lines;
    for (const QString& line : owned)
        lines << line;

    const LineIndex index(lines);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = lines.at(i);
        const LineIndex::Entry expected = scan(lines, line);
        REQUIRE(index.find(line) == expected);
        REQUIRE(index.idOf(i) == expected.first);
        REQUIRE(index.countOf(expected.first) == expected.count);
        const QString other = counterpart(line);
        const auto [self, counter] = index.findWithCounterpart(LineKey::of(line));
        REQUIRE(self == expected);
        if (!other.isEmpty())
            REQUIRE(counter == scan(lines, other));
    }
    return 0;
}
