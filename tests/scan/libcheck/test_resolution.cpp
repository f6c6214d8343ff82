/*
 * Runs a table of names through resolve() and checks which rule decides for each. A row combines a
 * name, the entries that export it and whether X-Plane's default scenery is there, against one
 * small pack on disk. The result is either no status, meaning found, or a status with the entry
 * responsible and the scope of the problem. Several rows satisfy two rules at once, and these are
 * what pin down the order of the rules.
 */
#include "scan/libcheck/resolution.h"
#include "support/fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv::scan;
using kv::test::writeFile;

namespace {

constexpr qint32 Entry = 3;

// Each rule of the resolution, first to last: the first that applies decides.
TEST(Resolve, theFirstRuleThatAppliesDecides)
{
    // The one file on disk has a capital O. Asked for as objects/own.obj, it must give the Case
    // status with the real spelling in onDisk.
    QTemporaryDir pack;
    writeFile(pack.filePath(u"objects/Own.obj"_s), "I\n800\nOBJ\n");
    // The pack's root as already listed. It makes objects/gone.obj a problem of the pack, while
    // opensceneryx/a.obj, whose first folder is not in the list, is put down to a library.
    const QList<Folder::Item> rootItems = {{u"objects"_s, Folder::Item::Kind::Folder}};
    const Exporters none;
    const Exporters enabled{.enabled = Entry};
    const Exporters enabledDefault{.enabled = DefaultSceneryEntry};
    const Exporters disabled{.disabled = Entry};
    const Exporters backup{.backup = Entry};
    const Exporters disabledAndBackup{.backup = 1, .disabled = Entry};
    // Left empty on purpose: a name that is found has no status.
    const std::optional<RefStatus> Found;
    const struct
    {
        const char* what;
        QString name;
        Exporters exporters;
        bool defaultScenery;
        std::optional<RefStatus> status;
        qint32 by;
        Scope scope;
    } cases[] = {
        {"exported by an enabled entry", u"lib/x.obj"_s, enabled, true, Found, -1, Scope::Library},
        {"exported by X-Plane's own", u"lib/x.obj"_s, enabledDefault, true, Found, -1,
         Scope::Library},
        {"the pack's own file", u"objects/Own.obj"_s, none, true, Found, -1, Scope::Library},
        {"the built-in water", u"terrain_Water"_s, none, true, Found, -1, Scope::Library},
        {"the pack's file before a disabled export", u"objects/Own.obj"_s, disabled, true, Found,
         -1, Scope::Library},
        {"exported by a disabled entry", u"lib/x.obj"_s, disabled, true, RefStatus::Disabled, Entry,
         Scope::Library},
        {"a disabled entry before a stand-in", u"lib/x.obj"_s, disabledAndBackup, true,
         RefStatus::Disabled, Entry, Scope::Library},
        {"a stand-in only", u"lib/x.obj"_s, backup, true, RefStatus::Placeholder, Entry,
         Scope::Library},
        {"the pack's file in another case", u"objects/own.obj"_s, none, true, RefStatus::Case, -1,
         Scope::Pack},
        {"a lib/ path without X-Plane's own", u"lib/x.obj"_s, none, false, RefStatus::Unverified,
         -1, Scope::Library},
        {"missing under a library's folder", u"opensceneryx/a.obj"_s, none, true,
         RefStatus::Missing, -1, Scope::Library},
        {"missing, naming no folder", u"a.obj"_s, none, true, RefStatus::Missing, -1, Scope::Pack},
        {"missing under a folder of the pack", u"objects/gone.obj"_s, none, true,
         RefStatus::Missing, -1, Scope::Pack},
        {"missing, climbing out of the pack", u"../objects/Own.obj"_s, none, true,
         RefStatus::Missing, -1, Scope::Pack},
        {"missing, absolute", u"/etc/passwd"_s, none, true, RefStatus::Missing, -1, Scope::Pack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New for each row, so nothing that one lookup leaves behind can influence the next.
        PackFiles files(pack.path(), rootItems);
        FirstFolders folders;
        NameText text = folders.textOf(c.name.toUtf8());
        const Resolution r = resolve(text, c.exporters, files, folders, c.defaultScenery);
        EXPECT_EQ(r.status, c.status);
        // For a name that is found the checks end here; by and scope are not compared, and their
        // values in those rows have no effect.
        if (!c.status)
            continue;
        EXPECT_EQ(r.by, c.by);
        EXPECT_EQ(r.scope, c.scope);
        EXPECT_EQ(r.onDisk, c.status == RefStatus::Case ? u"objects/Own.obj"_s : QString());
        // Of the names that have a status, just the missing ones get a family. It is read from
        // text, which is handed to resolve() above, and not from the result.
        EXPECT_EQ(text.family.has_value(), c.status == RefStatus::Missing);
    }
}

} // namespace
