// Path texts, as the fields and the preferences hold them, turned into items and back.
#include "folderitem.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

// Splits a path text into its drive part and the names below it; nullopt when the text has no
// drive part at all.
struct SplitPath
{
    QString drivePart;
    QStringList names;
};

std::optional<SplitPath> splitPathText(QString text, const PathContext& context)
{
    const QChar sep = context.separator();
    const bool rootAlone = context.style == PathStyle::Posix && text == u"/";
    if (!rootAlone && text.endsWith(sep))
        text.chop(1);
    text = NrmStgEnc(text, 0);
    if (context.style == PathStyle::Windows) {
        // A forward slash is a separator to the file system too: a name holding one would name
        // something other than a single item of its folder.
        if (text.contains(u'/'))
            return std::nullopt;
        QStringList parts = text.split(sep);
        SplitPath result{parts.takeFirst(), parts};
        if (result.drivePart.isEmpty())
            return std::nullopt;
        return result;
    }
    if (!text.startsWith(u'/'))
        return std::nullopt;
    if (rootAlone)
        return SplitPath{u"/"_s, {}};
    return SplitPath{u"/"_s, text.mid(1).split(sep)};
}

} // namespace

MaybeItem GetFitemAbsPath(const QString& pathText, bool resolve, const PathContext& context)
{
    const std::optional<SplitPath> split = splitPathText(pathText, context);
    if (!split)
        return std::nullopt;
    const QStringList& names = split->names;
    const qsizetype lastIndex = names.size(); // index of the final name in the parts array

    // Walks the middle names from a drive without following shortcuts; nullopt when a name is
    // empty or a folder on the way is missing.
    const auto walkMiddle = [&](const Drive& drive, bool checkEachStep) -> MaybeItem {
        FolderItem item = FolderItem::forDrive(drive, context.style);
        for (qsizetype i = 0; i + 1 < lastIndex; ++i) {
            if (checkEachStep && names.at(i).isEmpty())
                return std::nullopt;
            item = item.child(names.at(i), false);
            if (checkEachStep && !item.exists())
                return std::nullopt;
        }
        return item;
    };

    std::optional<Drive> chosen;
    std::optional<Drive> fallback;
    for (qsizetype j = 0; j < context.drives.size(); ++j) {
        const Drive& drive = context.drives.at(j);
        if (!drive.visible || !drive.readable || (j == 1 && drive.name == u"vm"))
            continue;
        if (drive.name.compare(split->drivePart, Qt::CaseInsensitive) != 0)
            continue;
        const MaybeItem reached = walkMiddle(drive, true);
        if (!reached || !reached->exists())
            continue;
        if (lastIndex == 0) {
            chosen = drive;
            break;
        }
        const QString& finalName = names.constLast();
        if (finalName.isEmpty())
            continue;
        if (reached->child(finalName, false).exists()) {
            chosen = drive;
            break;
        }
        if (!fallback)
            fallback = drive;
    }
    if (!chosen)
        chosen = fallback;
    if (!chosen)
        return std::nullopt;

    FolderItem item = *walkMiddle(*chosen, false);
    if (lastIndex > 0)
        item = item.child(names.constLast(), resolve);
    return item;
}

MaybeItem itemAtPath(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    return GetFitemAbsPath(QDir::toNativeSeparators(QDir::cleanPath(path)), false);
}

QString AbsPath_f(const FolderItem& item, bool separator)
{
    const QString sep = QString(item.style() == PathStyle::Windows ? u'\\' : u'/');
    QString text = Naff(item.name(), false, false);
    if (separator && item.isFolder() && !text.endsWith(sep))
        text += sep;
    for (MaybeItem up = item.parent(); up; up = up->parent()) {
        const QString upName = Naff(up->name(), false, false);
        if (upName.isEmpty())
            break;
        text = (upName.endsWith(sep) ? upName : upName + sep) + text;
    }
    return text;
}

} // namespace kv
