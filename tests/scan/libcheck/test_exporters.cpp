/*
 * Tests the two string functions that name a library: one cuts a path to its family, the other
 * gives a family's usual spelling.
 */
#include "scan/libcheck/exporters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv::scan;

namespace {

TEST(LibraryFamily, isTheFirstElementOrTheFirstTwoUnderLib)
{
    // The last element never counts as the folder under lib, so lib/a.obj and lib/g10/ both give
    // lib. Doubled or leading slashes are skipped, backslashes separate too, and Lib with a
    // capital is an ordinary first element.
    const struct
    {
        QString path;
        QString family;
    } cases[] = {
        {u"opensceneryx/objects/a.obj"_s, u"opensceneryx"_s},
        {u"lib/airport/vehicles/a.obj"_s, u"lib/airport"_s},
        {u"objects\\a.obj"_s, u"objects"_s},
        {u"a.obj"_s, u"a.obj"_s},
        {u"lib\\g10\\terrain.ter"_s, u"lib/g10"_s},
        {u"//lib//g10/x.ter"_s, u"lib/g10"_s},
        {u"lib/a.obj"_s, u"lib"_s},
        {u"lib/g10/"_s, u"lib"_s},
        {u"Lib/g10/x.ter"_s, u"Lib"_s},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(libraryFamily(c.path), c.family) << c.path.toStdString();
}

TEST(KnownLibraryName, givesTheUsualNameOfAWellKnownFamilyInAnyCase)
{
    EXPECT_EQ(knownLibraryName(u"OpenSceneryX"_s), u"OpenSceneryX"_s);
    EXPECT_EQ(knownLibraryName(u"cdb-library"_s), u"CDB-Library"_s);
    EXPECT_EQ(knownLibraryName(u"somebody_else"_s), QString());
}

} // namespace
