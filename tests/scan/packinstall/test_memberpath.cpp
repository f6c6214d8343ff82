/*
 * Checks the decision that checkMember() takes for one archive member: refuse it for a stated
 * reason, or accept it and give its path inside the pack. A table pairs each member with the
 * pack's root in the archive and the naming rules of the target system, and one loop runs the
 * whole table. The rules are passed in by the rows, so the Windows cases are tested on any
 * platform. A last test covers a name part of the longest length allowed.
 */
#include "scan/packinstall/memberpath.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// One row of the table: what goes into checkMember() and what must come out. For a refused member
// the expected path is empty.
struct MemberCase
{
    const char* name;
    ArchiveMember member;
    // Path of the pack's folder in the archive, without a slash at the end. Empty means that the
    // archive's top is itself the pack.
    const char* packRoot;
    // Decides on names that one system can write and another cannot: a:b.png is accepted with
    // Posix and is Unwritable with Windows.
    NameRules rules;
    MemberRefusal refusal;
    const char* relativePath; // when accepted
};

// Shortens the rows: a plain file needs just its path. The target is set for links, symbolic and
// hard.
ArchiveMember member(const QByteArray& path, MemberKind kind = MemberKind::File,
                     const QByteArray& target = {})
{
    return {path, kind, target};
}

// Dots and empty parts go first: ./LFPG//./textures/a.png becomes LFPG/textures/a.png, and without
// the root textures/a.png. A parent step in a path is refused even when it would come back inside,
// as in LFPG/x/../a.png. A symbolic link's target counts from the link's own folder, so
// ../objects/a.png in LFPG/textures stays in LFPG, while ../LFPO/a.png in LFPG leaves it. A hard
// link's target counts from the archive's top. The root is compared by whole parts, so LFPGX is
// outside LFPG.
const MemberCase memberCases[] = {
    {"plain file", member("LFPG/Earth nav data/+40+000/+48+002.dsf"), "LFPG", NameRules::Posix,
     MemberRefusal::None, "Earth nav data/+40+000/+48+002.dsf"},
    {"the pack's own folder", member("LFPG/", MemberKind::Folder), "LFPG", NameRules::Posix,
     MemberRefusal::None, ""},
    {"dots and doubled slashes dropped", member("./LFPG//./textures/a.png"), "LFPG",
     NameRules::Posix, MemberRefusal::None, "textures/a.png"},
    {"a folder inside a folder", member("LFPG/LFPG/library.txt"), "LFPG/LFPG", NameRules::Posix,
     MemberRefusal::None, "library.txt"},
    {"archive's top as the pack", member("library.txt"), "", NameRules::Posix, MemberRefusal::None,
     "library.txt"},
    {"accents", member("Aéroport d’Orly/apt.dat"), "Aéroport d’Orly", NameRules::Windows,
     MemberRefusal::None, "apt.dat"},
    {"absolute", member("/etc/passwd"), "", NameRules::Posix, MemberRefusal::Absolute, ""},
    {"drive letter", member("C:Windows/win.ini"), "", NameRules::Posix, MemberRefusal::Absolute,
     ""},
    {"parent step", member("LFPG/../../.bashrc"), "LFPG", NameRules::Posix,
     MemberRefusal::ParentStep, ""},
    {"parent step that comes back", member("LFPG/x/../a.png"), "LFPG", NameRules::Posix,
     MemberRefusal::ParentStep, ""},
    {"backslash", member("LFPG\\..\\x"), "LFPG", NameRules::Posix, MemberRefusal::Backslash, ""},
    {"another pack's folder", member("LFPO/apt.dat"), "LFPG", NameRules::Posix,
     MemberRefusal::OutsidePack, ""},
    {"a file in the pack's folder's place", member("LFPG"), "LFPG", NameRules::Posix,
     MemberRefusal::OutsidePack, ""},
    {"a link in the place of the archive's top", member("./", MemberKind::SymLink, "A"), "",
     NameRules::Posix, MemberRefusal::OutsidePack, ""},
    {"a name that only starts like the root", member("LFPGX/apt.dat"), "LFPG", NameRules::Posix,
     MemberRefusal::OutsidePack, ""},
    {"line end", member("LFPG/a\nb.png"), "LFPG", NameRules::Posix, MemberRefusal::NotUtf8, ""},
    {"not UTF-8", member("LFPG/caf\xe9.png"), "LFPG", NameRules::Posix, MemberRefusal::NotUtf8, ""},
    {"device", member("LFPG/sda", MemberKind::Device), "LFPG", NameRules::Posix,
     MemberRefusal::SpecialFile, ""},
    {"FIFO", member("LFPG/pipe", MemberKind::Fifo), "LFPG", NameRules::Posix,
     MemberRefusal::SpecialFile, ""},
    {"socket", member("LFPG/sock", MemberKind::Socket), "LFPG", NameRules::Posix,
     MemberRefusal::SpecialFile, ""},
    {"link inside", member("LFPG/textures/a.png", MemberKind::SymLink, "../objects/a.png"), "LFPG",
     NameRules::Posix, MemberRefusal::None, "textures/a.png"},
    {"link climbing out", member("LFPG/a.png", MemberKind::SymLink, "../../x"), "LFPG",
     NameRules::Posix, MemberRefusal::LinkOutside, ""},
    {"link to the next pack", member("LFPG/a.png", MemberKind::SymLink, "../LFPO/a.png"), "LFPG",
     NameRules::Posix, MemberRefusal::LinkOutside, ""},
    {"link absolute", member("LFPG/a.png", MemberKind::SymLink, "/etc/passwd"), "LFPG",
     NameRules::Posix, MemberRefusal::LinkOutside, ""},
    // Through another link, "x/.." need not be the folder it reads as.
    {"link climbing after a name", member("LFPG/a", MemberKind::SymLink, "b/../c"), "LFPG",
     NameRules::Posix, MemberRefusal::LinkOutside, ""},
    {"link empty", member("LFPG/a", MemberKind::SymLink, ""), "LFPG", NameRules::Posix,
     MemberRefusal::LinkOutside, ""},
    {"hard link inside", member("LFPG/b.png", MemberKind::HardLink, "LFPG/a.png"), "LFPG",
     NameRules::Posix, MemberRefusal::None, "b.png"},
    {"hard link outside", member("LFPG/b.png", MemberKind::HardLink, "LFPO/a.png"), "LFPG",
     NameRules::Posix, MemberRefusal::LinkOutside, ""},
    {"hard link climbing", member("LFPG/b.png", MemberKind::HardLink, "LFPG/../../x"), "LFPG",
     NameRules::Posix, MemberRefusal::LinkOutside, ""},
    {"colon on POSIX", member("LFPG/a:b.png"), "LFPG", NameRules::Posix, MemberRefusal::None,
     "a:b.png"},
    {"colon on Windows", member("LFPG/a:b.png"), "LFPG", NameRules::Windows,
     MemberRefusal::Unwritable, ""},
    {"reserved device name", member("LFPG/con.txt"), "LFPG", NameRules::Windows,
     MemberRefusal::Unwritable, ""},
    {"reserved with spaces", member("LFPG/LPT1 .png"), "LFPG", NameRules::Windows,
     MemberRefusal::Unwritable, ""},
    {"a name that contains a reserved one", member("LFPG/console.txt"), "LFPG", NameRules::Windows,
     MemberRefusal::None, "console.txt"},
    {"trailing dot", member("LFPG/objects./a.obj"), "LFPG", NameRules::Windows,
     MemberRefusal::Unwritable, ""},
    {"part of 256 bytes", member(QByteArray("LFPG/") + QByteArray(256, 'a')), "LFPG",
     NameRules::Posix, MemberRefusal::Unwritable, ""},
};

} // namespace

TEST(MemberPath, EachKindOfMember)
{
    for (const MemberCase& c : memberCases) {
        // Puts the row's name in the failure message, as the loop goes on after a failed check.
        SCOPED_TRACE(c.name);
        const MemberCheck check = checkMember(c.member, QString::fromUtf8(c.packRoot), c.rules);
        EXPECT_EQ(check.refusal, c.refusal);
        // Checked for refused members as well: they must not hand out a path that a caller could
        // use by mistake. An empty path alone does not mean refusal, since the pack's own folder
        // has one too.
        EXPECT_EQ(check.relativePath, QString::fromUtf8(c.relativePath));
        // Every refusal in the table needs a text to show, and None must have none.
        EXPECT_EQ(memberRefusalText(check.refusal).isEmpty(), c.refusal == MemberRefusal::None);
    }
}

TEST(MemberPath, PartOfTheLongestLengthIsWritten)
{
    // The accepted side of the limit; the table has the refused side with a part of 256 bytes. The
    // letter a takes one byte, so the number of characters equals the number of bytes.
    const QByteArray part(MaxNamePartBytes, 'a');
    // The limit applies to a single part: the whole path, with P/ in front, is two bytes longer
    // and must still pass.
    const MemberCheck check =
        checkMember(member("P/" + part), QStringLiteral("P"), NameRules::Windows);
    EXPECT_EQ(check.refusal, MemberRefusal::None);
    EXPECT_EQ(check.relativePath, QString::fromLatin1(part));
}
