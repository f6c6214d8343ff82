/*
 * Decides whether a proposed model may be written at a chosen path, and words the refusal when it
 * may not. Paths are compared after their links are resolved, so reaching a file through a linked
 * folder gives the same answer as naming it directly.
 */
#include "saveplace.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"

#include <QDir>
#include <QFileInfo>

namespace kv {
namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity PathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity PathCase = Qt::CaseSensitive;
#endif

// A path with its links resolved as far as it exists: a file not yet made is named under its
// folder's real path.
QString realPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    // canonicalFilePath is empty for what does not exist, so only the folder is resolved; if that
    // is missing too, the cleaned absolute path serves.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : QDir(folder).filePath(info.fileName());
}

bool samePlace(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && realPath(a).compare(realPath(b), PathCase) == 0;
}

bool inside(const QString& path, const QString& folder)
{
    const QString where = realPath(path);
    const QString root = realPath(folder);
    // The added slash keeps a sibling such as "Custom Scenery 2" from counting as inside "Custom
    // Scenery".
    return where.startsWith(root + u'/', PathCase);
}

} // namespace

QString proposalSaveRefusal(const QString& target, const QString& iniPath, const QString& modelPath)
{
    // Tested before the folder, which contains the ini and would otherwise give the less precise
    // message.
    if (samePlace(target, iniPath))
        return FillPlaceholders(Localisation::Txt_ProposerPasSurIni(),
                                {QDir::toNativeSeparators(target)});
    if (samePlace(target, modelPath))
        return FillPlaceholders(Localisation::Txt_ProposerPasSurModele(),
                                {QDir::toNativeSeparators(target)});
    const QString customScenery = QFileInfo(iniPath).absolutePath();
    if (inside(target, customScenery))
        return FillPlaceholders(Localisation::Txt_ProposerPasDansCustom(),
                                {QDir::toNativeSeparators(QFileInfo(target).absolutePath()),
                                 QDir::toNativeSeparators(customScenery)});
    return {};
}

} // namespace kv
