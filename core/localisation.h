#pragma once

#include <QString>
#include <QStringList>

// Every French text the user sees, one function per key. The language argument selects a language;
// empty means the user's current one. French is the only language the program holds.
namespace Localisation {

#define KV_LOCALISATION_KEYS(X) \
    X(Infos_Texte) \
    X(RdButtSourceA) \
    X(Btn_OpenUrl) \
    X(StTextScenPack) \
    X(ChBoxArchive) \
    X(Menu_FichSelFichMod) \
    X(Menu_FichSelDossArchiv) \
    X(Menu_FichSelFichScenPack) \
    X(RdButtSourceB) \
    X(Btn_SelectDossier) \
    X(Btn_SelectFichier) \
    X(Btn_SauvFichier) \
    X(Btn_SauvFichier_HT) \
    X(Btn_Annuler) \
    X(Btn_Ok) \
    X(Btn_Fermer) \
    X(Menu_Edit) \
    X(Menu_EditClear) \
    X(Menu_EditCopy) \
    X(Menu_EditCut) \
    X(Menu_EditPaste) \
    X(Menu_EditSelectAll) \
    X(Menu_Fichier) \
    X(WinAide_Title) \
    X(Btn_AffDoss) \
    X(Btn_AffDoss_HT) \
    X(Btn_EnabDis) \
    X(Btn_Select_HT) \
    X(Btn_EnabDis_HT) \
    X(Btn_Arreter) \
    X(Btn_Generer) \
    X(Btn_Historic) \
    X(Btn_Chercher_HT) \
    X(PopupAff) \
    X(Txt_ProbLignPresDxFois) \
    X(Txt_ProbLignEquiv) \
    X(Txt_ScenPlusDuneFois) \
    X(Txt_UrlDoitCommencer) \
    X(Txt_DossDsDossPasDsScen) \
    X(Txt_ScenDsScenIniPasDsDoss) \
    X(Txt_ProblemCompInitFinal) \
    X(Btn_Cont) \
    X(Txt_TxtAreaPasScenPack) \
    X(Txt_PasAncFichAsauv) \
    X(Txt_ImpLocDossSauvAnc) \
    X(Txt_ImpLocDossSauvFich) \
    X(Txt_SurSauv) \
    X(Txt_ErreurEcrNouvScen) \
    X(Txt_ErreurCopiAncScen) \
    X(Btn_Quit) \
    X(WinSpecA_Title) \
    X(GrBox_HT) \
    X(GrBoxSource) \
    X(Btn_ChoisirFich) \
    X(LabOrg) \
    X(Btn_Trait) \
    X(Txt_DropQueFichTxt) \
    X(Txt_ChoisirUnFich) \
    X(Txt_SelectQueFichTxt) \
    X(LabDest1) \
    X(LabDest2) \
    X(Txt_Attente) \
    X(Txt_FichOrgNonDef) \
    X(Txt_NomExiste) \
    X(Txt_Rempl_Imposs) \
    X(Txt_ErreurEcritFich) \
    X(Txt_FichPasModif) \
    X(Btn_Remplacer) \
    X(Btn_NePasRempl) \
    X(Txt_NbTrouv) \
    X(Btn_CopiList_HT) \

#define KV_DECLARE_TEXT(key) QString key(QStringView language = {});
KV_LOCALISATION_KEYS(KV_DECLARE_TEXT)
#undef KV_DECLARE_TEXT

// Looks a text up by its qualified name ("Localisation.Btn_Ok"); empty for an unknown name.
QString lookup(QStringView qualifiedName, QStringView language = {});

// Every key of the module, in the order of its table.
QStringList keys();

} // namespace Localisation
