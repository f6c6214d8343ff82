#include "core/text/lineindex.h"

#include <QHashSeed>
#include <QString>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

TEST(FoldedHash, textsEqualIgnoringCaseHashAlike)
{
    const std::pair<QString, QString> same[] = {
        {u"Custom Scenery/KSEA Demo Area/"_s, u"custom scenery/ksea DEMO area/"_s},
        {u"Caf\u00C9"_s, u"caf\u00E9"_s},
        {u"\u212A"_s, u"k"_s},                    // the Kelvin sign folds to k
        {u"\U00010400x"_s, u"\U00010428X"_s},     // outside the basic plane
        {QString(300, u'A'), QString(300, u'a')}, // longer than the stack buffer
    };
    for (const auto& [a, b] : same) {
        EXPECT_EQ(foldedHash(a), foldedHash(b)) << a.toStdString();
        EXPECT_TRUE(equalIgnoringCase(a, b)) << a.toStdString();
    }
    EXPECT_NE(foldedHash(u"Custom Scenery/A/"), foldedHash(u"Custom Scenery/B/"));
}

TEST(FoldedHash, aLetterOutsideAsciiAnywhereHashesAsItsAsciiFolding)
{
    // ASCII is hashed four units at a time and the rest after folding it first: the Kelvin sign
    // (folded to k) at every place of every length, in a full group of four or in the last units,
    // must give the hash of the plain ASCII text.
    for (qsizetype length = 1; length <= 13; ++length) {
        const QString ascii = QString(u"SCENERY_PACK_"_s).left(length);
        const QString lower = ascii.toLower();
        for (qsizetype at = 0; at < length; ++at) {
            QString kelvin = lower;
            kelvin[at] = u'\u212A';
            QString plain = lower;
            plain[at] = u'k';
            EXPECT_EQ(foldedHash(kelvin), foldedHash(plain)) << length << " " << at;
            EXPECT_EQ(foldedHash(ascii.left(at) + u'K' + ascii.mid(at + 1)), foldedHash(plain))
                << length << " " << at;
        }
    }
    // Texts that differ only in a unit's place or in trailing units do not collide.
    EXPECT_NE(foldedHash(u"abcd"), foldedHash(u"abdc"));
    EXPECT_NE(foldedHash(u"abc"), foldedHash(QStringView(u"abc\0", 4)));
    EXPECT_NE(foldedHash(u""), foldedHash(QStringView(u"\0", 1)));
}

TEST(EntryPrefixOf, readsThePrefixInAnyLetterCaseAndOnlyAWholeOne)
{
    const struct
    {
        QString line;
        EntryPrefix prefix;
    } cases[] = {
        {u"SCENERY_PACK Custom Scenery/A/"_s, EntryPrefix::Enabled},
        {u"scenery_pack_disabled Custom Scenery/A/"_s, EntryPrefix::Disabled},
        {u"Scenery_Pack_Disabled "_s, EntryPrefix::Disabled},
        {u"SCENERY_PACK "_s, EntryPrefix::Enabled},
        {u"SCENERY_PACK"_s, EntryPrefix::None}, // no space: no prefix
        {u"SCENERY_PACKS Custom Scenery/A/"_s, EntryPrefix::None},
        {u"SCENERY_PACK_DISABLE Custom Scenery/A/"_s, EntryPrefix::None},
        {u"SCENERY_PACK_DISABLED"_s, EntryPrefix::None},
        {u"SCENERY-PACK Custom Scenery/A/"_s, EntryPrefix::None}, // '-' is not '_' in any case
        {u"SCENERY\u007FPACK Custom Scenery/A/"_s, EntryPrefix::None},
        {u"SCENERY_PAC\u212A Custom Scenery/A/"_s, EntryPrefix::Enabled}, // Kelvin sign: k
        {u"\u017FCENERY_PACK_DI\u017FABLED x"_s, EntryPrefix::Disabled},  // long s: s
        {u" SCENERY_PACK Custom Scenery/A/"_s, EntryPrefix::None},
        {u""_s, EntryPrefix::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(entryPrefixOf(c.line), c.prefix) << c.line.toStdString();
        const bool enabled = c.line.startsWith(u"SCENERY_PACK "_s, Qt::CaseInsensitive);
        const bool disabled = c.line.startsWith(u"SCENERY_PACK_DISABLED "_s, Qt::CaseInsensitive);
        EXPECT_EQ(c.prefix, disabled  ? EntryPrefix::Disabled
                            : enabled ? EntryPrefix::Enabled
                                      : EntryPrefix::None)
            << "the table agrees with Qt: " << c.line.toStdString();
    }
}

TEST(FoldedHash, isKeyedWithTheProcesssRandomSeed)
{
    // A file cannot aim at the slots: the same line hashes differently under another seed.
    const QString line = u"Custom Scenery/KSEA Demo Area/"_s;
    const quint64 before = foldedHash(line);
    QHashSeed::resetRandomGlobalSeed();
    const quint64 after = foldedHash(line);
    EXPECT_NE(before, after);
    EXPECT_EQ(foldedHash(line), after);
}

TEST(LineIndex, findsEveryLineWhateverItsCase)
{
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines << u"SCENERY_PACK Custom Scenery/Pack %1/"_s.arg(i);
    lines << lines.at(17);
    QList<QStringView> views(lines.begin(), lines.end());
    const LineIndex index(views);
    EXPECT_EQ(index.find(u"scenery_pack custom scenery/pack 17/").first, 17);
    EXPECT_EQ(index.find(u"scenery_pack custom scenery/pack 17/").count, 2);
    EXPECT_EQ(index.find(u"SCENERY_PACK Custom Scenery/Pack 5000/").first, -1);
}

TEST(LineIndex, findsAnEmptyLineThatHasNoDataAtAll)
{
    // A null view (a line made from a null string) has no data pointer; it is a line like any
    // other, equal to every empty line.
    for (const QList<QStringView>& views :
         {QList<QStringView>{u"a", QStringView()}, QList<QStringView>{u"a", QStringView(), u""}}) {
        const LineIndex index(views);
        EXPECT_EQ(index.find(QStringView()).first, 1);
        EXPECT_EQ(index.find(u"").first, 1);
        EXPECT_EQ(index.find(u"").count, views.size() - 1);
        EXPECT_EQ(index.idOf(views.size() - 1), 1);
    }
}

} // namespace
