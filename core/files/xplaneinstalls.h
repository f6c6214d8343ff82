#pragma once

#include <QList>
#include <QString>

#include <optional>

// The X-Plane installations the simulator itself records: one file per major version,
// "x-plane_install_12.txt" and the like, each listing installation folders one per line.
namespace kv::xplane {

// The versions looked for, newest first.
inline constexpr int Versions[] = {12, 11, 10};

// Where X-Plane keeps those files: %LOCALAPPDATA% on Windows, ~/Library/Preferences on macOS,
// ~/.x-plane elsewhere.
QString defaultPrefsFolder();

struct Install
{
    int version = 0;
    QString folder;     // as recorded, in the platform's separators
    QString sceneryIni; // its Custom Scenery/scenery_packs.ini
    bool iniExists = false;
};

// The largest list read: a list is a few lines, anything far larger is not one.
inline constexpr qint64 MaxListBytes = qint64(1024) * 1024;

// Every recorded installation, newest version first and, within a version, in the file's order;
// a folder recorded twice for a version is listed once. Blank lines are skipped; a folder that is
// gone is listed all the same, with iniExists false. A line that is not an absolute path or holds
// a NUL character is skipped, and a list larger than MaxListBytes is not read; `notes`, when
// given, receives a French sentence for each.
QList<Install> recordedInstalls(const QString& prefsFolder, QStringList* notes = nullptr);

// "xp12", "xp11" or "xp10" (any letter case) as a version number; nullopt for anything else.
std::optional<int> versionNamed(const QString& text);

// The scenery_packs.ini of the first recorded installation of `version` (any version when 0) whose
// file exists.
std::optional<QString> sceneryIniOf(const QList<Install>& installs, int version = 0);

} // namespace kv::xplane
