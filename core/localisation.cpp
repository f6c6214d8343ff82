/*
 * Serves the interface texts by name from a table compiled into the program. Each generated
 * accessor calls lookup() with its qualified name; lookup() strips the prefix, searches the table
 * and lets textFromStore() remove the marker. The language travels along that whole path but does
 * not alter the result. Nothing here is modified after start-up, so no call has to come before
 * another.
 */
#include "localisation.h"

#include <iterator>

using namespace Qt::StringLiterals;

namespace Localisation {
namespace {

// Each stored default begins with a double dagger that flags it as a localisable default; the
// lookup never returns it.
constexpr char16_t DefaultMarker = u'\u2021';
// lookup() both requires this prefix and removes it, and the accessor macro spells it out again as
// a literal; the two must stay identical, or every accessor returns an empty string.
constexpr QStringView QualifiedPrefix = u"Localisation.";

// Both views point into string literals, which live as long as the program, so a row owns nothing
// and needs no clean-up.
struct StoredText
{
    QStringView key;
    QStringView storedDefault;
};

// Keys are written without the prefix and must be unique: lookup() stops at the first match, so a
// second row with the same key would never be reached, though keys() would list it. Line breaks
// and "¿%" marks are part of the text and come out as stored; PopupAff, for one, is a single
// string holding three lines.
constexpr StoredText Texts[] = {
    {u"Infos_Texte", u"\u2021Ce programme gère le fichier “scenery_packs.ini” d'X-Plane.\n \nSélectionnez le fichier Modèle qui contient le scenery dans le bon ordre. Ou sélectionnez le chemin de l'Url vers un fichier Modèle.\n \nÉventuellement, sélectionnez un dossier pour sauvegarder l'ancien “scenery_packs.ini”.\n \nSélectionnez le fichier “scenery_packs.ini” de votre dossier X-Plane, ce fichier sera réordonné.\n \nCliquez Lancer.\n \nSélectionnez “Spack After” dans le PopupMenu. Si certaines lignes sont colorées, cela signifie qu'elles sont dans “scenery_packs.ini” mais pas dans le scenery Modèle.\nQuand “Spack Mod” est sélectionné, si certaines lignes sont colorées, cela signifie qu'elles sont dans le scenery Modèle mais pas dans “scenery_packs.ini”.\n \nVous pouvez sélectionner une partie du texte dans la Zone de Texte et cliquez le bouton “Enable/Disable” pour inverser “SCENERY_PACK” et “SCENERY_PACK_DISABLED”.\n \nCliquez le bouton “Sauver” pour sauvegarder le texte contenu dans la zone de texte dans le fichier sélectionné dans le PopupMenu. Rien ne sera modifié dans votre fichier jusqu'à ce que vous cliquiez ce bouton."},
    {u"RdButtSourceA", u"\u2021Fichier modèle"},
    {u"Btn_OpenUrl", u"\u2021Ouvrir Url"},
    {u"StTextScenPack", u"\u2021scenery_packs.ini"},
    {u"ChBoxArchive", u"\u2021Sauv anc Spack"},
    {u"Menu_FichSelFichMod", u"\u2021Selectionner fichier modèle"},
    {u"Menu_FichSelDossArchiv", u"\u2021Sélectionner dossier archives"},
    {u"Menu_FichSelFichScenPack", u"\u2021Selectionner fichier scenery_packs"},
    {u"RdButtSourceB", u"\u2021Url modèle"},
    {u"Btn_SelectDossier", u"\u2021Sélect dossier"},
    {u"Btn_SelectFichier", u"\u2021Sélect fichier"},
    {u"Btn_SauvFichier", u"\u2021Sauv fichier"},
    {u"Btn_SauvFichier_HT", u"\u2021Sauvegarder le texte affiché ci-dessous dans le fichier sélectionné dans le PopupMenu (donc le modèle ou le Scenery_packs)"},
    {u"Btn_Annuler", u"\u2021Annuler"},
    {u"Btn_Ok", u"\u2021Ok"},
    {u"Btn_Fermer", u"\u2021Fermer"},
    {u"Menu_Edit", u"\u2021Édition"},
    {u"Menu_EditClear", u"\u2021Effacer"},
    {u"Menu_EditCopy", u"\u2021Copier"},
    {u"Menu_EditCut", u"\u2021Couper"},
    {u"Menu_EditPaste", u"\u2021Coller"},
    {u"Menu_EditSelectAll", u"\u2021Tout sélectionner"},
    {u"Menu_Fichier", u"\u2021Fichier"},
    {u"WinAide_Title", u"\u2021Aide"},
    {u"Btn_AffDoss", u"\u2021Affich Dossier"},
    {u"Btn_AffDoss_HT", u"\u2021Appliqué à la première ligne du texte sélectionné\nOuvre (révéle sur Mac) l'élément dans le Finder"},
    {u"Btn_EnabDis", u"\u2021Activer / Désactiver"},
    {u"Btn_Select_HT", u"\u2021⇧ clic sur le bouton pour révéler cet élément"},
    {u"Btn_EnabDis_HT", u"\u2021Appliqué au texte sélectionné\nPresser la touche ⇧ pour activer\nPresser la touche ⌃ pour désactiver"},
    {u"Btn_Arreter", u"\u2021Arrêter"},
    {u"Btn_Generer", u"\u2021Générer"},
    {u"Btn_Historic", u"\u2021Historique"},
    {u"Btn_Chercher_HT", u"\u2021Chercher"},
    {u"PopupAff", u"\u2021Spack Modèle\nSpack Avant\nSpack Après"},
    {u"Txt_ProbLignPresDxFois", u"\u2021Problème, la ligne ci-dessous est présente plus d'une fois :"},
    {u"Txt_ProbLignEquiv", u"\u2021Problème, les lignes ci-dessous sont équivalentes :"},
    {u"Txt_ScenPlusDuneFois", u"\u2021Ces Sceneries sont plus d'une fois dans le SceneryModel :"},
    {u"Txt_UrlDoitCommencer", u"\u2021L'url devrait commencer avec 'http://' o 'https://'."},
    {u"Txt_DossDsDossPasDsScen", u"\u2021Ces dossiers sont dans le dossier “Custom Scenery” mais pas dans “scenery_packs.ini” :"},
    {u"Txt_ScenDsScenIniPasDsDoss", u"\u2021Ces Sceneries sont dans “scenery_packs.ini” mais pas dans le dossier “Custom Scenery” :"},
    {u"Txt_ProblemCompInitFinal", u"\u2021Il y a eu un problème, veuillez comparer le fichier intial avec le fichier final."},
    {u"Btn_Cont", u"\u2021Continuer"},
    {u"Txt_TxtAreaPasScenPack", u"\u2021Le TextArea ne contient pas de scenery_packs."},
    {u"Txt_PasAncFichAsauv", u"\u2021Il n'y a pas d'ancien fichier à sauvegarder."},
    {u"Txt_ImpLocDossSauvAnc", u"\u2021Impossible de localiser le dossier où sauvegarder l'ancien fichier."},
    {u"Txt_ImpLocDossSauvFich", u"\u2021Impossible de localiser le dossier où sauvegarder le fichier."},
    {u"Txt_SurSauv", u"\u2021Êtes-vous sûr de vouloir enregistrer “¿%” comme “¿%” ?"},
    {u"Txt_ErreurEcrNouvScen", u"\u2021Erreur pendant l'écriture du nouveau scenery_packs."},
    {u"Txt_ErreurCopiAncScen", u"\u2021Erreur pendant la copie de l'ancien (précédent) scenery_packs."},
    {u"Btn_Quit", u"\u2021Quitter"},
    {u"WinSpecA_Title", u"\u2021Spécial A"},
    {u"GrBox_HT", u"\u2021Glisser déposer un fichier ici (⇧ clic sur le bouton pour révéler ce fichier dans le Finder)"},
    {u"GrBoxSource", u"\u2021Source"},
    {u"Btn_ChoisirFich", u"\u2021Choisir fichier…"},
    {u"LabOrg", u"\u2021Original :"},
    {u"Btn_Trait", u"\u2021Traiter"},
    {u"Txt_DropQueFichTxt", u"\u2021Vous ne pouvez glisser déposer qu'un fichier contenant du texte ici."},
    {u"Txt_ChoisirUnFich", u"\u2021Choisir un fichier :"},
    {u"Txt_SelectQueFichTxt", u"\u2021Vous pouvez seulement sélectionner un fichier texte."},
    {u"LabDest1", u"\u2021Dest 1 :"},
    {u"LabDest2", u"\u2021Dest 2 :"},
    {u"Txt_Attente", u"\u2021…"},
    {u"Txt_FichOrgNonDef", u"\u2021Le fichier original n'existe pas."},
    {u"Txt_NomExiste", u"\u2021Un fichier nommé “¿%” existe déjà."},
    {u"Txt_Rempl_Imposs", u"\u2021Remplacement impossible !"},
    {u"Txt_ErreurEcritFich", u"\u2021Il y a eu une erreur pendant l'écriture du fichier."},
    {u"Txt_FichPasModif", u"\u2021Le fichier n'a pas été modifié, souhaitez-vous l'enregistrer tout de même ?"},
    {u"Btn_Remplacer", u"\u2021Remplacer"},
    {u"Btn_NePasRempl", u"\u2021Ne pas remplacer"},
    {u"Txt_NbTrouv", u"\u2021Nombre de fois où les textes cherchés ont été trouvés :"},
    {u"Btn_CopiList_HT", u"\u2021Copier la liste dans le presse-papiers"},};

// Returns a QString with its own copy of the characters, so callers may alter the result without
// touching the table.
QString textFromStore(QStringView storedDefault, QStringView /*language*/)
{
    // No translations are held: every language gets the French default.
    QStringView text = storedDefault;
    // The marker is one UTF-16 unit, so dropping one unit removes it whole: "‡Ok" becomes "Ok".
    // Text stored without a marker passes through intact, and a second marker would remain.
    if (text.startsWith(DefaultMarker))
        text = text.mid(1);
    return text.toString();
}

} // namespace

// Matching is exact and case-sensitive. "Localisation.Btn_Ok" gives "Ok", while "Btn_Ok" without
// the prefix and "Localisation.btn_ok" both give an empty string. No row stores a bare marker, so
// an empty result means the name is unknown; no error is reported otherwise.
QString lookup(QStringView qualifiedName, QStringView language)
{
    if (!qualifiedName.startsWith(QualifiedPrefix))
        return {};
    const QStringView key = qualifiedName.mid(QualifiedPrefix.size());
    // A linear search through a small fixed table, which is why the order of the rows has no
    // bearing on what is found.
    for (const StoredText& entry : Texts) {
        if (entry.key == key)
            return textFromStore(entry.storedDefault, language);
    }
    return {};
}

// The names come in table order and without the prefix; put "Localisation." in front of one before
// handing it to lookup().
QStringList keys()
{
    QStringList result;
    // std::size gives an unsigned count while Qt sizes are signed, hence the cast; reserving once
    // avoids regrowing the list.
    result.reserve(static_cast<qsizetype>(std::size(Texts)));
    for (const StoredText& entry : Texts)
        result << entry.key.toString();
    return result;
}

// Defines one accessor per key, with # turning the key into text and the adjacent literals joining
// into one UTF-16 string. For Btn_Ok the body becomes lookup(u"Localisation.Btn_Ok", language), so
// the function name and the table key have to match letter for letter.
#define KV_DEFINE_TEXT(key) \
    QString key(QStringView language) { return lookup(u"Localisation." #key, language); }
// Expands inside namespace Localisation so that the definitions land there. The compiler does not
// compare this key list with the table: a key that has no row still builds, and its accessor
// returns an empty string at run time. Add or rename a key in both places together.
KV_LOCALISATION_KEYS(KV_DEFINE_TEXT)
#undef KV_DEFINE_TEXT

} // namespace Localisation
