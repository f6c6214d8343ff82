#include "scan/formats/nametable.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv::scan;

namespace {

TEST(NameTable, numbersEachNameOnceAndFindsItAgainAfterGrowing)
{
    NameTable names;
    QList<QByteArray> added;
    for (int i = 0; i < 5000; ++i)
        added << "lib/objects/" + QByteArray::number(i) + ".obj";
    for (qsizetype i = 0; i < added.size(); ++i)
        EXPECT_EQ(names.intern(added.at(i)), quint32(i));
    for (qsizetype i = 0; i < added.size(); ++i) {
        EXPECT_EQ(names.intern(added.at(i)), quint32(i));
        EXPECT_EQ(names.find(added.at(i)), quint32(i));
        EXPECT_EQ(names.name(quint32(i)), added.at(i));
    }
    EXPECT_EQ(names.size(), 5000);
    EXPECT_FALSE(names.find("lib/objects/5000.obj"));
    EXPECT_EQ(names.intern(""), 5000u);
    EXPECT_EQ(nameText("\xEF\xBB\xBF"
                       "a.obj"),
              u"\uFEFFa.obj"_s);
}

TEST(NameTable, namesThatCollideUnderTheUnkeyedHashAreSpreadOut)
{
    // Eight-byte names whose unkeyed hashes share their low 16 bits, as a crafted DSF would hold:
    // placed by them, each would probe past all the others.
    QList<QByteArray> crafted;
    const size_t wanted = qHash(QByteArrayView("00000000")) & 0xFFFF;
    for (quint64 n = 0; crafted.size() < 48; ++n) {
        const QByteArray name = QByteArray::number(n, 36).rightJustified(8, '0');
        if ((qHash(QByteArrayView(name)) & 0xFFFF) == wanted)
            crafted << name;
    }
    QSet<size_t> low;
    for (const QByteArray& name : crafted)
        low.insert(NameTable::hashOf(name) & 0xFFFF);
    EXPECT_GT(low.size(), 40);
    NameTable names;
    for (qsizetype i = 0; i < crafted.size(); ++i)
        EXPECT_EQ(names.intern(crafted.at(i)), quint32(i));
    EXPECT_EQ(names.find(crafted.constLast()), quint32(crafted.size() - 1));
}

} // namespace
