/*
 * Lays out a small X-Plane folder on disk, reads it into an Install and checks the residue of
 * names computed from it. The fixture's two scenery packs name the same three resources, and the
 * library between them exports one, so the tests know which names must stay and which must count
 * as used. The first test then turns the residue into a slot and back and compares both field by
 * field. The second damages such a slot in several ways, or pairs it with another install, and
 * expects a refusal.
 */
#include "scan/libcheck/residue.h"
#include "support/fixtures.h"
#include "support/packbuilder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv::scan;
using kv::test::dsfBytes;
using kv::test::en;
using kv::test::writeFile;

namespace {

// Two airports whose DSFs name a library's path and one nobody exports.
struct ResidueInstall : kv::test::XPlaneFolder
{
    ResidueInstall()
    {
        // A and B get identical DSFs, so their residues must be equal and the export they share
        // must be counted once.
        for (const QString& name : {u"A"_s, u"B"_s})
            writeFile(pack(name + u"/Earth nav data/+40+000/+48+002.dsf"_s),
                      dsfBytes({false, {u"lib/g10/a.ter"_s}, 0, {u"mrx/a.obj"_s, u"gone.obj"_s}}));
        // Exports mrx/a.obj and nothing else, which leaves lib/g10/a.ter and gone.obj without an
        // exporter.
        writeFile(pack(u"Lib/library.txt"_s),
                  kv::test::libraryTxt({u"EXPORT mrx/a.obj objects/a.obj"_s}));
        writeIni({en(u"A"_s), en(u"Lib"_s), en(u"B"_s)});
    }
    Install read() const
    {
        // The entries are in the same order as in the ini file. The tests rely on it: A is entry
        // 0, Lib is 1 and B is 2.
        Install install =
            listInstall(kv::test::spack({en(u"A"_s), en(u"Lib"_s), en(u"B"_s)}), dir.path());
        // EXPECT and not ASSERT, since a failing ASSERT returns without a value and does not
        // compile in a function that returns an Install.
        EXPECT_TRUE(readPacks(install, {}, nullptr));
        return install;
    }
};

// The residue keeps what no enabled library exports, once per entry, and the exports used.
TEST(NameResidue, keepsWhatNoEnabledLibraryExportsAndSurvivesItsSlot)
{
    const ResidueInstall xp;
    const Install install = xp.read();
    const NameResidue residue = nameResidue(install);
    // One end per entry, the library included. The assertion comes before of() is asked for
    // entries 0 to 2.
    ASSERT_EQ(residue.ends.size(), 3);
    const auto namesOf = [&](qsizetype entry) {
        QStringList names;
        // A use holds an id, not a text, so it can be read only with the name table of the install
        // it came from.
        for (const NameResidue::Use& use : residue.of(entry))
            names << nameText(install.names->name(use.id));
        return names;
    };
    EXPECT_EQ(namesOf(0), (QStringList{u"lib/g10/a.ter"_s, u"gone.obj"_s}));
    EXPECT_TRUE(namesOf(1).isEmpty());
    EXPECT_EQ(namesOf(2), namesOf(0));
    // Both packs name mrx/a.obj, yet it is listed once.
    ASSERT_EQ(residue.referenced.size(), 1);
    EXPECT_EQ(install.names->name(residue.referenced.constFirst()), "mrx/a.obj");

    const std::optional<NameResidue> back = residueOfSlot(slotOfResidue(residue), install);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ends, residue.ends);
    EXPECT_EQ(back->referenced, residue.referenced);
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(back->uses.size(), residue.uses.size());
    for (qsizetype i = 0; i < residue.uses.size(); ++i) {
        EXPECT_EQ(back->uses.at(i).id, residue.uses.at(i).id);
        EXPECT_EQ(back->uses.at(i).kind, residue.uses.at(i).kind);
        EXPECT_EQ(back->uses.at(i).dsf, residue.uses.at(i).dsf);
    }
}

// A slot that does not describe this install's entries and DSFs is never used.
TEST(NameResidue, aSlotThatDoesNotFitTheInstallIsRefused)
{
    const ResidueInstall xp;
    const Install install = xp.read();
    const InstallSlot good = slotOfResidue(nameResidue(install));
    InstallSlot fewerNames = good;
    fewerNames.names.pop_back();
    InstallSlot cut = good;
    cut.bytes.chop(1);
    InstallSlot longer = good;
    longer.bytes.append('\0');
    InstallSlot badKind = good;
    // The fields are four bytes wide, so the kind starts at byte 16 and the DSF at byte 20. The
    // size stays the same, so these two slots must be refused for their values and not for their
    // length.
    badKind.bytes[4 * 4] = char(9); // the first use's kind
    InstallSlot badDsf = good;
    badDsf.bytes[4 * 5] = char(7); // the first use's DSF: the pack has one
    // The slot is left intact here; it is the install that has two entries where the slot
    // describes three.
    Install otherEntries = install;
    otherEntries.packs.removeLast();
    const struct
    {
        const char* what;
        const InstallSlot& slot;
        const Install& install;
    } cases[] = {
        {"fewer names", fewerNames, install},
        {"cut short", cut, install},
        {"too long", longer, install},
        {"a kind that is none", badKind, install},
        {"a DSF the pack lacks", badDsf, install},
        {"another install", good, otherEntries},
    };
    // The untouched slot must be accepted first, or the refusals below would prove nothing about
    // the damage.
    ASSERT_TRUE(residueOfSlot(good, install));
    for (const auto& c : cases)
        EXPECT_FALSE(residueOfSlot(c.slot, c.install)) << c.what;
}

} // namespace
