/*
 * Checks which extensions count as text files and how the file type is written as a filter for a
 * file dialog.
 */
#include "core/files/filetypes.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ExtInFileType, acceptsTheTextExtensionsWithTheirDotInAnyCase)
{
    struct Case
    {
        QString ext;
        bool accepted;
    };
    // The refused ones are near misses: no dot, a dot alone, a cut-off name, a trailing semicolon.
    const Case cases[] = {
        {u".txt"_s, true}, {u".TXT"_s, true}, {u".ini"_s, true},   {u".acf"_s, true},
        {u".Cpp"_s, true}, {u"txt"_s, false}, {u""_s, false},      {u".doc"_s, false},
        {u"."_s, false},   {u".tx"_s, false}, {u".txt;"_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::ExtInFileType(c.ext), c.accepted) << c.ext.toStdString();
}

TEST(DialogFilter, namesTheTypeInFrenchAndListsEveryExtensionAsAPattern)
{
    const QString filter = kv::dialogFilter(kv::TextPlain());
    // Start and end are compared; the patterns between them are left open.
    EXPECT_TRUE(filter.startsWith(u"Fichiers texte (*.asc *.ascii "_s)) << filter.toStdString();
    EXPECT_TRUE(filter.endsWith(u" *.txt *.ini *.acf)"_s));
}

} // namespace
