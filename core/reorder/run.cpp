/*
 * Turns the model already in TextModel and a path into a reordered result, checking both texts
 * before testing either verdict, so that two bad texts each get their own error.
 */
#include "run.h"

#include "core/files/textread.h"
#include "core/userio/userio.h"

using namespace Qt::StringLiterals;

namespace kv {

bool RunChecksAndReorder(SceneryTexts& texts, const QString& spackPathText, UserIO& io,
                         const PathContext& context)
{
    const bool modelOk = checkSceneryText(texts.TextModel);
    const MaybeItem spackFile = GetFitemAbsPath(spackPathText, false, context);
    texts.TextSrcSpack = LireFichierSpack(spackFile, &texts.SourceStamp);
    const bool sourceOk = checkSceneryText(texts.TextSrcSpack);
    if (!modelOk || !sourceOk) {
        io.beep();
        texts.TextDestSpack = ErrorMarker;
        return false;
    }
    CreerSpack(texts, spackFile->parent(), io);
    // CreerSpack also writes the error marker when the model names a folder twice, so passing both
    // checks is not enough.
    return !isErrorText(texts.TextDestSpack);
}

} // namespace kv
