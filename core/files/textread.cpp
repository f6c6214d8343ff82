#include "textread.h"

#include "core/text/scenerytext.h"

namespace kv {

TextRead readTextFile(const MaybeItem& file, qint64 maxBytes)
{
    TextRead result;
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

} // namespace kv
