#include "scan/formats/nametable.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <thread>
#include <vector>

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

// Many threads number their names at once, each name met again and again (in one batch too), in
// two tables in turn: every thread gets the same number for a name, and each table numbers each
// name once.
TEST(NameTable, threadsNumberSharedNamesAtOnceAndAgree)
{
    NameTable first;
    NameTable second;
    QList<QByteArray> all;
    for (int i = 0; i < 3000; ++i)
        all << "lib/objects/" + QByteArray::number(i) + ".obj";
    constexpr int Threads = 6;
    // What each thread was given for each name, by table: looked at once every thread is done (the
    // tables are not read while they are added to).
    std::vector<std::vector<quint32>> seen(2 * Threads,
                                           std::vector<quint32>(size_t(all.size()), 0));
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                NameTable& table = round % 2 == 0 ? first : second;
                std::vector<NameTable::Hashed> batch;
                std::vector<qsizetype> which;
                for (qsizetype i = (t * 7 + round) % 5; i < all.size(); i += 3) {
                    for (int twice = 0; twice < 2; ++twice) {
                        batch.push_back({all.at(i), NameTable::hashOf(all.at(i))});
                        which.push_back(i);
                    }
                }
                std::vector<quint32> ids(batch.size());
                table.internShared(batch, ids);
                std::vector<quint32>& mine = seen[size_t(2 * t + round % 2)];
                for (size_t b = 0; b < ids.size(); ++b) {
                    quint32& kept = mine[size_t(which[b])];
                    EXPECT_TRUE(kept == 0 || kept == ids[b] + 1);
                    kept = ids[b] + 1;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(first.size(), all.size());
    EXPECT_EQ(second.size(), all.size());
    for (qsizetype i = 0; i < all.size(); ++i) {
        for (int table = 0; table < 2; ++table) {
            const std::optional<quint32> id = (table == 0 ? first : second).find(all.at(i));
            ASSERT_TRUE(id);
            EXPECT_EQ((table == 0 ? first : second).name(*id), all.at(i));
            for (int t = 0; t < Threads; ++t) {
                const quint32 given = seen[size_t(2 * t + table)][size_t(i)];
                if (given != 0) {
                    EXPECT_EQ(given, *id + 1) << t << ' ' << i;
                }
            }
        }
    }
}

} // namespace
