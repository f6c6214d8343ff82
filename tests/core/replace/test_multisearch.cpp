/*
 * Checks MultiSearch against a brute-force answer built with QStringView::indexOf, one needle at a
 * time. A hit is a pair of needle index and start position, gathered in a set, so the order in
 * which the callback reports hits does not matter. A range decides where a match may start, not
 * where it ends.
 */
#include "core/replace/multisearch.h"

#include <QString>

#include <gtest/gtest.h>

#include <set>
#include <utility>

using namespace Qt::StringLiterals;
using kv::MultiSearch;

namespace {

using Found = std::set<std::pair<int, qsizetype>>;

// Every (needle, position) that a plain search finds, overlapping places included.
Found plainSearch(const QStringList& needles, QStringView text, qsizetype from, qsizetype to)
{
    Found found;
    for (int n = 0; n < needles.size(); ++n) {
        // Stepping on by one position rather than by the needle's length keeps overlapping places:
        // "aa" in "aaaa" gives 0, 1 and 2. The upper bound applies to the start alone.
        for (qsizetype at = text.indexOf(needles.at(n), from); at >= 0 && at < to;
             at = text.indexOf(needles.at(n), at + 1))
            found.insert({n, at});
    }
    return found;
}

TEST(MultiSearch, findsEveryPlaceOfEveryNeedleThatStartsInTheRange)
{
    const struct
    {
        const char* name;
        QStringList needles;
        QString text;
        qsizetype from;
        qsizetype to;
    } cases[] = {
        {"overlapping", {u"aa"_s}, u"aaaa"_s, 0, 4},
        {"several lengths", {u"a"_s, u"ab"_s, u"abc"_s, u"bc"_s}, u"xabcabc"_s, 0, 7},
        {"range", {u"ab"_s}, u"ababab"_s, 1, 4},
        {"a match may run past the range's end", {u"abc"_s}, u"xxabc"_s, 0, 3},
        {"the same needle twice", {u"ab"_s, u"ab"_s}, u"abab"_s, 0, 4},
        {"longer than the text", {u"abcdef"_s}, u"abc"_s, 0, 3},
        {"case is exact", {u"Ab"_s}, u"ab AB Ab"_s, 0, 8},
        {"outside the basic plane", {u"\U0001F600x"_s}, u"\U0001F600x\U0001F600"_s, 0, 5},
        {"no needle found", {u"zz"_s}, u"abcabc"_s, 0, 6},
    };
    for (const auto& c : cases) {
        const MultiSearch search(c.needles);
        Found found;
        search.find(c.text, c.from, c.to, [&](int needle, qsizetype at) {
            // The set would swallow a hit reported twice, so a failed insert is made an error
            // here.
            EXPECT_TRUE(found.insert({needle, at}).second);
        });
        EXPECT_EQ(found, plainSearch(c.needles, c.text, c.from, c.to)) << c.name;
    }
}

TEST(MultiSearch, hashHitsAreComparedInFull)
{
    // Thousands of needles of one length over a text made of near misses: only the real places
    // are reported.
    QStringList needles;
    for (int i = 0; i < 3000; ++i)
        needles << u"n%1;"_s.arg(i, 5, 10, QChar(u'0'));
    QString text;
    for (int i = 2990; i < 3010; ++i)
        text += u"n%1;"_s.arg(i, 5, 10, QChar(u'0')) + u"n%1:"_s.arg(i, 5, 10, QChar(u'0'));
    const MultiSearch search(needles);
    // An n, five digits and a semicolon make 7 units.
    EXPECT_EQ(search.longest(), 7);
    Found found;
    search.find(text, 0, text.size(), [&](int needle, qsizetype at) {
        found.insert({needle, at});
    });
    EXPECT_EQ(found, plainSearch(needles, text, 0, text.size()));
    // Needles run from 0 to 2999 and the text from 2990 to 3009, so only 2990 to 2999 match, once
    // each.
    EXPECT_EQ(found.size(), 10u);
}

} // namespace
