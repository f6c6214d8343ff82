/*
 * Turns the simulator's own per-version lists into Install records, then answers questions on
 * those records without reading the lists again. A caller usually passes defaultPrefsFolder() to
 * recordedInstalls(), and hands the resulting list to sceneryIniOf(), with a version that
 * versionNamed() may have parsed. The order recordedInstalls() gives the list is what makes the
 * first match in sceneryIniOf() the newest one.
 */
#include "xplaneinstalls.h"

#include "core/files/textread.h"
#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/text/textpieces.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace kv::xplane {

// Only composes the path: whether the folder exists is not checked here.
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

QList<Install> recordedInstalls(const QString& prefsFolder, QStringList* notes)
{
    QList<Install> installs;
    // QDir takes an empty path as the working directory, so without this test the lists would be
    // looked for there.
    if (prefsFolder.isEmpty())
        return installs;
    const QDir folder(prefsFolder);
    const auto note = [notes](const QString& text) {
        if (notes)
            *notes << text;
    };
    for (const int version : Versions) {
        const QString listPath = folder.filePath(u"x-plane_install_%1.txt"_s.arg(version));
        const TextRead read = readTextFile(GetFitemAbsPath(listPath, false), MaxListBytes);
        const QString shownPath = QDir::toNativeSeparators(listPath);
        if (read.tooLarge) {
            note(FillPlaceholders(Localisation::Inst_ListeTropGrande(), {shownPath}));
            continue;
        }
        // Either flag drops the whole list, not just some lines; when both are set, the note gives
        // the encoding as the reason.
        if (read.notUtf8 || read.changing) {
            note(FillPlaceholders(Localisation::Inst_ListeIlisible(),
                                  {shownPath, read.notUtf8 ? Localisation::Inst_PasUtf8()
                                                           : Localisation::Inst_Changeait()}));
            continue;
        }
        // Starts afresh for each version: a folder listed under both 12 and 11 gives two records.
        QSet<QString> seen;
        const QStringList lines = normaliseLineEndings(read.text).split(TxtEoF);
        for (qsizetype number = 0; number < lines.size(); ++number) {
            const QString recorded = lines.at(number).trimmed();
            if (recorded.isEmpty())
                continue;
            // Cleaning comes before the duplicate test, so "/games/X-Plane/" and "/games/X-Plane"
            // count as one folder. The comparison itself is case-sensitive.
            const QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(recorded));
            if (recorded.contains(QChar(0)) || !QDir::isAbsolutePath(cleaned)) {
                note(FillPlaceholders(Localisation::Inst_LigneIgnoree(),
                                      {QString::number(number + 1), shownPath,
                                       recorded.contains(QChar(0))
                                           ? Localisation::Inst_CaractereNul()
                                           : Localisation::Inst_PasAbsolu()}));
                continue;
            }
            if (seen.contains(cleaned))
                continue;
            seen.insert(cleaned);
            Install install;
            install.version = version;
            install.folder = QDir::toNativeSeparators(cleaned);
            install.sceneryIni =
                QDir::toNativeSeparators(cleaned + u"/Custom Scenery/scenery_packs.ini"_s);
            install.iniExists = QFileInfo(install.sceneryIni).isFile();
            installs << install;
        }
    }
    return installs;
}

std::optional<int> versionNamed(const QString& text)
{
    for (const int version : Versions) {
        if (text.compare(u"xp%1"_s.arg(version), Qt::CaseInsensitive) == 0)
            return version;
    }
    return std::nullopt;
}

// Relies on iniExists as recordedInstalls() found it; the disk is not asked again. If only the
// version 11 file exists, version 0 gives that one, while 12 gives nullopt.
std::optional<QString> sceneryIniOf(const QList<Install>& installs, int version)
{
    for (const Install& install : installs) {
        if ((version == 0 || install.version == version) && install.iniExists)
            return install.sceneryIni;
    }
    return std::nullopt;
}

} // namespace kv::xplane
