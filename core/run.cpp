/*
 * Checks a model text already in memory and the user's file, then builds the reordered text only
 * if both pass.
 */
#include "run.h"

#include "userio.h"

using namespace Qt::StringLiterals;

namespace kv {

bool isHttpUrl(QStringView text)
{
    return text.left(7).compare(u"http://", Qt::CaseInsensitive) == 0
           || text.left(8).compare(u"https://", Qt::CaseInsensitive) == 0;
}

QString readModelFile(const QString& pathText, const PathContext& context, FileStamp* stamp)
{
    return LireFichierSpack(GetFitemAbsPath(pathText, false, context), stamp);
}

bool RunChecksAndReorder(SceneryTexts& texts, const QString& spackPathText, UserIO& io,
                         const PathContext& context)
{
    // Both checks run before either result is tested, because each rewrites its text: normalised
    // when good, a full error message when refused. Stopping at the first failure would leave the
    // other unchecked.
    const bool modelOk = checkSceneryText(texts.TextModel);
    const MaybeItem spackFile = GetFitemAbsPath(spackPathText, false, context);
    texts.TextSrcSpack = LireFichierSpack(spackFile, &texts.SourceStamp);
    const bool sourceOk = checkSceneryText(texts.TextSrcSpack);
    if (!modelOk || !sourceOk) {
        io.beep();
        // The bare marker is enough for isErrorText.
        texts.TextDestSpack = ErrorMarker;
        return false;
    }
    CreerSpack(texts, spackFile->parent(), io);
    return !isErrorText(texts.TextDestSpack);
}

} // namespace kv
