/*
 * Finds X-Plane installations from the per-version list files in a preferences folder, and picks
 * the scenery_packs.ini to work on. recordedInstalls() turns each recorded line into an Install,
 * in the order of Versions and then of the lines. sceneryIniOf() takes the first match, so that
 * order decides which installation wins.
 */
#include "xplaneinstalls.h"

#include "scenerytext.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace kv::xplane {

QString defaultPrefsFolder()
{
#if defined(Q_OS_WIN)
    // GenericDataLocation is %LOCALAPPDATA% on Windows.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#elif defined(Q_OS_MACOS)
    return QDir::homePath() + u"/Library/Preferences"_s;
#else
    return QDir::homePath() + u"/.x-plane"_s;
#endif
}

QList<Install> recordedInstalls(const QString& prefsFolder)
{
    QList<Install> installs;
    if (prefsFolder.isEmpty())
        return installs;
    const QDir folder(prefsFolder);
    for (const int version : Versions) {
        const QString listPath = folder.filePath(u"x-plane_install_%1.txt"_s.arg(version));
        // A list is a few lines; anything far larger is not one.
        const TextRead read = readTextFile(GetFitemAbsPath(listPath, false), qint64(1024) * 1024);
        // Starts afresh for each version: a folder listed under two versions gives two entries.
        QStringList seen;
        for (const QString& line : normaliseLineEndings(read.text).split(TxtEoF)) {
            const QString recorded = line.trimmed();
            if (recorded.isEmpty())
                continue;
            // Cleaning comes before the comparison, so "/games/xp/" and "/games//xp" both become
            // "/games/xp" and the second is skipped.
            const QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(recorded));
            if (seen.contains(cleaned, Qt::CaseSensitive))
                continue;
            seen << cleaned;
            Install install;
            install.version = version;
            install.folder = QDir::toNativeSeparators(cleaned);
            install.sceneryIni =
                QDir::toNativeSeparators(cleaned + u"/Custom Scenery/scenery_packs.ini"_s);
            // An installation without the file is still listed; sceneryIniOf() passes over it.
            install.iniExists = QFileInfo(install.sceneryIni).isFile();
            installs << install;
        }
    }
    return installs;
}

std::optional<int> versionNamed(const QString& text)
{
    for (const int version : Versions) {
        // The whole text must match: for a version 12, "XP12" is accepted but "12" is not.
        if (text.compare(u"xp%1"_s.arg(version), Qt::CaseInsensitive) == 0)
            return version;
    }
    return std::nullopt;
}

std::optional<QString> sceneryIniOf(const QList<Install>& installs, int version)
{
    for (const Install& install : installs) {
        // Version 0 stands for any version.
        if ((version == 0 || install.version == version) && install.iniExists)
            return install.sceneryIni;
    }
    return std::nullopt;
}

} // namespace kv::xplane
