#include "checks.h"

#include "localisation.h"
#include "scenerytext.h"
#include "userio.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

QStringList folderNames(const QString& tabSeparatedLines)
{
    QStringList names;
    for (const QString& piece : tabSeparatedLines.split(u'\t')) {
        QString name = RetScenLigne(piece);
        if (!name.isEmpty())
            names << std::move(name);
    }
    return names;
}

QString listItem(const QString& name)
{
    return PlatformEol + u" - "_s + name;
}

} // namespace

QString TestModelScen(const QString& tabSeparatedLines)
{
    QStringList names = folderNames(tabSeparatedLines);
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QString result;
    QString previous;
    for (qsizetype k = 1; k < names.size(); ++k) {
        if (sameLine(names.at(k - 1), names.at(k))) {
            if (!sameLine(previous, names.at(k))) {
                previous = names.at(k);
                result += listItem(names.at(k));
            }
        } else {
            previous.clear();
        }
    }
    if (!result.isEmpty())
        result.prepend(Localisation::Txt_ScenPlusDuneFois());
    return result;
}

QString TestFolderScen(const QString& tabSeparatedLines, const MaybeItem& folder)
{
    if (!folder || !folder->canList())
        return {};
    QStringList names = folderNames(tabSeparatedLines);
    QString result;
    for (const FolderItem& child : folder->children()) {
        if (!child.isFolder())
            continue;
        const QString childName = child.name();
        const auto match = std::find_if(names.begin(), names.end(), [&](const QString& name) {
            return sameLine(name, childName);
        });
        if (match != names.end())
            names.erase(match);
        else
            result += listItem(childName);
    }
    if (!result.isEmpty())
        result.prepend(Localisation::Txt_DossDsDossPasDsScen());
    if (names.isEmpty())
        return result;
    if (!result.isEmpty())
        result += PlatformEol + u' ' + PlatformEol;
    result += Localisation::Txt_ScenDsScenIniPasDsDoss() + PlatformEol + u" - "_s
              + names.join(PlatformEol + u" - "_s);
    return result;
}

} // namespace kv
