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

TEST(FoldedHash, isKeyedWithTheProcesssRandomSeed)
{
    // A file cannot aim at the slots: the same line hashes differently under another seed.
    const QString line = u"Custom Scenery/KSEA Demo Area/"_s;
    const size_t before = foldedHash(line);
    QHashSeed::resetRandomGlobalSeed();
    const size_t after = foldedHash(line);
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
