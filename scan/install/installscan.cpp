/*
 * Takes one scenery_packs.ini from its path to a fully read install. openInstall reads the file
 * and lists the entries, and scanInstall then has the packs read through a DSF cache, settles the
 * feature's slot and saves the cache. The order matters: the slot rests on what reading the packs
 * filled in, and saving last keeps the DSF results and the slot together.
 */
#include "installscan.h"

#include "core/files/textread.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/text/textpieces.h"

#include <QDir>
#include <QFileInfo>

namespace kv::scan {

QString InstallScan::refusal(const QString& text) const
{
    return install || why.isEmpty() ? QString() : FillPlaceholders(text, {why});
}

InstallScan openInstall(const QString& iniPathText, const std::optional<QString>& iniText)
{
    InstallScan scan;
    SceneryFileRead ini = readSceneryFile(iniPathText);
    if (!ini.why.isEmpty()) {
        scan.why = std::move(ini.why);
        return scan;
    }
    // The file lives in "Custom Scenery", inside the X-Plane folder.
    const QString iniPath = ini.stamp.path.isEmpty() ? iniPathText : ini.stamp.path;
    // Two steps up: from "X/Custom Scenery/scenery_packs.ini" the inner call gives "X/Custom
    // Scenery", the outer one "X".
    const QString root = QFileInfo(QFileInfo(iniPath).absolutePath()).absolutePath();
    scan.install = listInstall(iniText ? withLineFeeds(*iniText) : ini.text, root);
    scan.install->iniPath = iniPath;
    return scan;
}

void keepSlot(Install& install, DsfCache& cache, const SlotKeeper& keeper)
{
    const QString key = install.iniPath.isEmpty() ? install.xplaneRoot : install.iniPath;
    const QByteArray fingerprint = installFingerprint(install);
    install.slot.reset();
    // An empty fingerprint cannot prove that a slot is still current, so none is looked up or
    // stored; one is still made below for this scan.
    if (!fingerprint.isEmpty()) {
        install.slot = cache.slot(key, fingerprint);
        if (install.slot && !keeper.usable(install, *install.slot))
            install.slot.reset();
    }
    if (install.slot)
        return;
    completeNames(install, cache);
    install.slot = keeper.make(install);
    if (!fingerprint.isEmpty())
        cache.putSlot(key, fingerprint, *install.slot);
}

InstallScan scanInstall(const InstallScanInput& input)
{
    InstallScan scan = openInstall(input.iniPath, input.iniText);
    if (!scan.install)
        return scan;
    DsfCache cache(input.dataFolder.isEmpty() ? QString() : dsfCachePath(input.dataFolder));
    cache.load();
    Install& install = *scan.install;
    if (!readPacks(install, input.progress, &cache)) {
        // A stopped scan drops the half-read install and leaves `why` empty, so refusal() stays
        // silent; the cache is not saved either.
        scan.install.reset();
        return scan;
    }
    if (input.keeper)
        keepSlot(install, cache, *input.keeper);
    // Said, or every later scan would read every DSF again without a word.
    if (!input.dataFolder.isEmpty() && !cache.save())
        install.warnings << FillPlaceholders(
            Localisation::Scan_CacheNonEnregistre(),
            {QDir::toNativeSeparators(dsfCachePath(input.dataFolder))});
    return scan;
}

} // namespace kv::scan
