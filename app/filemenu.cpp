/*
 * Holds the main window's "Fichier" entries as one constant table, pairing each name and shortcut
 * with a function that gives the caption and one that calls the window's action.
 */
#include "filemenu.h"

#include "core/text/localisation.h"
#include "mainwindow/winmain.h"

using namespace Qt::StringLiterals;

namespace kv {

// The table is built on the first call and kept until the program ends, so callers may hold the
// reference.
const QList<FileMenuItem>& fileMenuItems()
{
    // Lambdas here must capture nothing, or they would not convert to the plain pointer in `run`;
    // the window therefore comes as an argument. Caption functions are stored, not called.
    static const QList<FileMenuItem> items = {
        {u"FichSelFichModel"_s, Localisation::Menu_FichSelFichMod, u"Ctrl+Shift+O"_s,
         [](WinMain& w) { w.ActSelFichModel(false); }},
        {u"FichSelArchivDoss"_s, Localisation::Menu_FichSelDossArchiv, u"Ctrl+Alt+O"_s,
         [](WinMain& w) { w.ActSelArchivDoss(false); }},
        {u"FichSelFichSpack"_s, Localisation::Menu_FichSelFichScenPack, u"Ctrl+O"_s,
         [](WinMain& w) { w.ActSelFichSpack(false); }},
        {u"FichSaveFile"_s, Localisation::Btn_SauvFichier, u"Ctrl+S"_s,
         [](WinMain& w) { w.ActSaveFile(); }},
        {u"FichProposerModele"_s, Localisation::Menu_FichProposerModele, u"Ctrl+Shift+P"_s,
         [](WinMain& w) { w.ActProposerModele(); }},
        {u"FichVerifBibliotheques"_s, Localisation::Menu_FichVerifBibliotheques, u"Ctrl+Shift+L"_s,
         [](WinMain& w) { w.ActVerifierBibliotheques(); }},
        {u"FichCarteDesPacks"_s, Localisation::Menu_FichCarteDesPacks, u"Ctrl+Shift+M"_s,
         [](WinMain& w) { w.ActCarteDesPacks(); }},
        {u"FichInstallerPacks"_s, Localisation::Menu_FichInstallerPacks, u"Ctrl+Shift+I"_s,
         [](WinMain& w) { w.ActInstallerPacks(); }},
    };
    return items;
}

} // namespace kv
