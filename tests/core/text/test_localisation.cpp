/*
 * Checks the interface texts through the key list, the accessors and the lookup by qualified name,
 * which have to agree. The expected keys are taken from the text table itself, and chosen texts
 * are compared character for character.
 */
#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "support/fixtures.h"
#include "support/recorder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(Localisation, everyKeyGivesItsFrenchTextWithoutTheMarker)
{
    QStringList keys = Localisation::keys();
    // Every key of the table, in its order, and each once.
    QStringList table;
// The table is a list of KV_TEXT entries. This definition turns each key into a string and ignores
// the stored text, so a key added to the table is expected here without a change to the test.
#define KV_TEXT(key, storedDefault) table << QStringLiteral(#key);
#include "core/text/localisedtexts.inc"
#undef KV_TEXT
    EXPECT_EQ(keys, table);
    // removeDuplicates changes the list and returns how many entries it took out. It comes after
    // the comparison, and a result of 0 leaves the list whole for the loop.
    EXPECT_EQ(keys.removeDuplicates(), 0);
    for (const QString& key : keys) {
        const QString text = Localisation::lookup(u"Localisation."_s + key);
        EXPECT_FALSE(text.isEmpty()) << key.toStdString();
        EXPECT_FALSE(text.startsWith(u'\u2021')) << key.toStdString();
        // Any language gives the French text: it is the only one held.
        EXPECT_EQ(Localisation::lookup(u"Localisation."_s + key, u"en"), text);
    }
}

TEST(Localisation, accessorsAndQualifiedLookupAgree)
{
    EXPECT_EQ(Localisation::Btn_Ok(), u"Ok"_s);
    EXPECT_EQ(Localisation::Btn_Ok(u""), Localisation::lookup(u"Localisation.Btn_Ok"));
    // Qt treats a null and an empty string as equal, so this accepts either for an unknown key.
    EXPECT_EQ(Localisation::lookup(u"Localisation.NoSuchKey"), QString());
    EXPECT_EQ(Localisation::lookup(u"Btn_Ok"), QString()); // only qualified names
}

TEST(Localisation, typographyIsKeptCharacterForCharacter)
{
    // One ellipsis character, not three dots; the escape makes the difference visible.
    EXPECT_EQ(Localisation::Txt_Attente(), u"\u2026"_s);
    EXPECT_EQ(Localisation::Btn_ChoisirFich(), u"Choisir fichier\u2026"_s);
    // One text holds four entries separated by line feeds, so their number and order are part of
    // it.
    EXPECT_EQ(
        Localisation::PopupAff().split(u'\n'),
        (QStringList{u"Spack Modèle"_s, u"Spack Avant"_s, u"Spack Après"_s, u"Différences"_s}));
    EXPECT_EQ(
        Localisation::Txt_SurSauv(),
        u"Êtes-vous sûr de vouloir enregistrer \u201C\u00BF%\u201D comme \u201C\u00BF%\u201D ?"_s);
    EXPECT_EQ(Localisation::Txt_DossDsDossPasDsScen(),
              u"Ces dossiers sont dans le dossier \u201CCustom Scenery\u201D mais pas dans "
              u"\u201Cscenery_packs.ini\u201D :"_s);
    EXPECT_EQ(Localisation::Btn_EnabDis_HT(),
              u"Appliqué au texte sélectionné\nPresser la touche \u21E7 pour activer\n"
              u"Presser la touche \u2303 pour désactiver"_s);
    EXPECT_EQ(Localisation::Txt_UrlDoitCommencer(),
              u"L'url devrait commencer avec 'http://' o 'https://'."_s);
    EXPECT_EQ(
        Localisation::Txt_ProblemCompInitFinal(),
        u"Il y a eu un problème, veuillez comparer le fichier intial avec le fichier final."_s);
}

TEST(Localisation, helpTextSeparatesParagraphsWithASpaceLine)
{
    // The separator is a line feed, a space and a line feed. Two line feeds in a row would not
    // split, and eight paragraphs need exactly seven separators.
    const QStringList paragraphs = Localisation::Infos_Texte().split(u"\n \n"_s);
    EXPECT_EQ(paragraphs.size(), 8);
    EXPECT_EQ(paragraphs.constFirst(),
              u"Ce programme gère le fichier \u201Cscenery_packs.ini\u201D d'X-Plane."_s);
    EXPECT_TRUE(paragraphs.constLast().endsWith(u"jusqu'à ce que vous cliquiez ce bouton."));
}

} // namespace
