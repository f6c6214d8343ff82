/*
 * Reads text files whole and sorts out why one gives no text. readTextFile does the reading for
 * the others and flags a file that is too large, changing or not UTF-8. LireFichier drops the
 * flags, LireFichierSpack turns them into error texts returned in place of the content, and
 * readSceneryFile turns them into a reason that names the file.
 */
#include "textread.h"

#include "core/text/localisation.h"
#include "core/text/scenerytext.h"
#include "core/text/textpieces.h"

#include <QFileInfo>

namespace kv {

TextRead readTextFile(const MaybeItem& file, qint64 maxBytes)
{
    TextRead result;
    // A null item, a missing file and a shortcut that leads nowhere all stop here, with no flag
    // and no stamp.
    if (!PasNil_Existe_Alias(file, true))
        return result;
    StampedRead read = readStamped(file->fsPath(), maxBytes);
    switch (read.status) {
    case StampedRead::Status::Unreadable:
        return result;
    case StampedRead::Status::TooLarge:
        result.tooLarge = true;
        return result;
    case StampedRead::Status::Changing:
        result.changing = true;
        return result;
    case StampedRead::Status::Read:
        break;
    }
    std::optional<QString> text = decodeUtf8Strict(read.bytes);
    if (!text) {
        result.notUtf8 = true;
        return result;
    }
    result.text = std::move(*text);
    result.stamp = std::move(read.stamp);
    return result;
}

QString LireFichier(const MaybeItem& file)
{
    return readTextFile(file).text;
}

QString LireFichierSpack(const MaybeItem& file, FileStamp* stamp)
{
    TextRead read = readTextFile(file, MaxSceneryTextBytes);
    // The stamp goes out before the flags are looked at; on a failed read it is handed over unset,
    // which replaces whatever the caller had there.
    if (stamp)
        *stamp = std::move(read.stamp);
    if (read.tooLarge)
        return TooLargeError;
    if (read.changing)
        return ChangingError;
    return read.notUtf8 ? NotUtf8Error : std::move(read.text);
}

QString readModelFile(const QString& pathText, const PathContext& context, FileStamp* stamp)
{
    return LireFichierSpack(GetFitemAbsPath(pathText, false, context), stamp);
}

SceneryFileRead readSceneryFile(const QString& pathText, const PathContext& context)
{
    SceneryFileRead result;
    const auto because = [&](QString (*reason)(QStringView), const QString& path) {
        result.why = FillPlaceholders(reason({}), {path});
        return result;
    };
    if (pathText.trimmed().isEmpty())
        return because(Localisation::Txt_RaisonSansChemin, QString());
    const MaybeItem file = GetFitemAbsPath(pathText, false, context);
    if (!file)
        return because(Localisation::Txt_RaisonAbsent, pathText);
    const QString path = AbsPath_f(*file, false);
    const QFileInfo info(file->fsPath());
    // Missing files and folders are told apart here, because readTextFile gives no flag for
    // either.
    if (!info.exists())
        return because(Localisation::Txt_RaisonAbsent, path);
    if (info.isDir())
        return because(Localisation::Txt_RaisonDossier, path);
    TextRead read = readTextFile(file, MaxSceneryTextBytes);
    if (read.tooLarge)
        return because(Localisation::Txt_RaisonTropGrand, path);
    if (read.changing)
        return because(Localisation::Txt_RaisonChange, path);
    if (read.notUtf8)
        return because(Localisation::Txt_RaisonPasUtf8, path);
    // An empty file and an unreadable one both give empty text; the stamp tells them apart, so it
    // is tested first.
    if (!read.stamp.isSet())
        return because(Localisation::Txt_RaisonIllisible, path);
    if (read.text.isEmpty())
        return because(Localisation::Txt_RaisonVide, path);
    QString text = std::move(read.text);
    if (!checkSceneryText(text))
        return because(Localisation::Txt_RaisonPasSpack, path);
    result.text = std::move(text);
    result.stamp = std::move(read.stamp);
    return result;
}

} // namespace kv
