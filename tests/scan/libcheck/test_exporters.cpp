#include "scan/libcheck/exporters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv::scan;

namespace {

TEST(LibraryFamily, isTheFirstElementOrTheFirstTwoUnderLib)
{
    EXPECT_EQ(libraryFamily(u"opensceneryx/objects/a.obj"_s), u"opensceneryx"_s);
    EXPECT_EQ(libraryFamily(u"lib/airport/vehicles/a.obj"_s), u"lib/airport"_s);
    EXPECT_EQ(libraryFamily(u"objects\\a.obj"_s), u"objects"_s);
    EXPECT_EQ(libraryFamily(u"a.obj"_s), u"a.obj"_s);
}

TEST(KnownLibraryName, givesTheUsualNameOfAWellKnownFamilyInAnyCase)
{
    EXPECT_EQ(knownLibraryName(u"OpenSceneryX"_s), u"OpenSceneryX"_s);
    EXPECT_EQ(knownLibraryName(u"cdb-library"_s), u"CDB-Library"_s);
    EXPECT_EQ(knownLibraryName(u"somebody_else"_s), QString());
}

} // namespace
