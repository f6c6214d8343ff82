/*
 * Checks how findPackRoots() divides an archive's members into pack folders, inner archives and
 * stray files. Each case is a short list of paths turned into members by listing(), so no archive
 * is written. A folder becomes a pack through its Earth nav data folder or its library.txt file,
 * and the mark nearest the top wins over those below it. The three resulting lists are compared in
 * full, order included.
 */
#include "scan/packinstall/packroots.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// "name/" is a folder, anything else a file.
QList<ListedMember> listing(std::initializer_list<const char*> paths)
{
    QList<ListedMember> members;
    for (const char* path : paths) {
        QString text = QString::fromUtf8(path);
        // Looked at before the slash is cut off, since afterwards nothing tells a folder from a
        // file. The path itself is stored without the slash.
        const bool folder = text.endsWith(u'/');
        if (folder)
            text.chop(1);
        members.append({text, folder});
    }
    return members;
}

// A layout and the three lists expected from it. What lies inside a pack appears in none of them
// except as the root itself.
struct LayoutCase
{
    const char* name;
    QList<ListedMember> members;
    QStringList packRoots;
    QStringList innerArchives;
    QStringList strays;
};

} // namespace

TEST(PackRoots, FoundNearestTheTop)
{
    // An empty string among the roots is a pack at the archive's top, while an empty list means no
    // pack at all. Roots come back sorted: LFPG_lib precedes LFPG_mesh although it is given after
    // it. P/extra/more.zip belongs to pack P and is not reported, whereas the archives under
    // Orthos are. A file called just .zip has no name before the extension and is a stray. Folders
    // are never strays in these cases, as images/ shows.
    const LayoutCase cases[] = {
        {"a pack at the top",
         listing({"Earth nav data/+40+000/+48+002.dsf", "readme.txt"}),
         {u""_s},
         {},
         {}},
        {"one pack in a folder",
         listing({"LFPG/", "LFPG/Earth nav data/", "LFPG/Earth nav data/apt.dat"}),
         {u"LFPG"_s},
         {},
         {}},
        {"a folder inside a folder",
         listing({"LFPG/LFPG/Earth nav data/apt.dat", "LFPG/Lisez-moi.pdf"}),
         {u"LFPG/LFPG"_s},
         {},
         {u"LFPG/Lisez-moi.pdf"_s}},
        {"two packs in one archive",
         listing({"LFPG/Earth nav data/apt.dat", "LFPG_mesh/Earth nav data/+40+000/+48+002.dsf",
                  "LFPG_lib/library.txt"}),
         {u"LFPG"_s, u"LFPG_lib"_s, u"LFPG_mesh"_s},
         {},
         {}},
        {"a library inside a pack is the pack's",
         listing({"P/Earth nav data/apt.dat", "P/objects/library.txt", "P/library.txt"}),
         {u"P"_s},
         {},
         {}},
        {"marks in any letter case, the folder given alone",
         listing({"A/EARTH NAV DATA/", "B/Library.TXT"}),
         {u"A"_s, u"B"_s},
         {},
         {}},
        {"a file named like the folder is no mark",
         listing({"A/Earth nav data", "B/library.txt/"}),
         {},
         {},
         {u"A/Earth nav data"_s}},
        {"resource forks never make a pack, nor go in one",
         listing({"__MACOSX/P/Earth nav data/._apt.dat", "Earth nav data/apt.dat",
                  "__MACOSX/._readme"}),
         {u""_s},
         {},
         {u"__MACOSX/._readme"_s, u"__MACOSX/P/Earth nav data/._apt.dat"_s}},
        {"archives inside are listed, not opened",
         listing({"P/library.txt", "P/extra/more.zip", "Orthos/part1.7z", "Orthos/part2.TAR.GZ",
                  ".zip"}),
         {u"P"_s},
         {u"Orthos/part1.7z"_s, u"Orthos/part2.TAR.GZ"_s},
         {u".zip"_s}},
        {"nothing that is a pack", listing({"readme.txt", "images/"}), {}, {}, {u"readme.txt"_s}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PackLayout layout = findPackRoots(c.members);
        // Lists are compared element by element, so a change in the order of the result fails here
        // too.
        EXPECT_EQ(layout.packRoots, c.packRoots);
        EXPECT_EQ(layout.innerArchives, c.innerArchives);
        EXPECT_EQ(layout.strays, c.strays);
    }
}
