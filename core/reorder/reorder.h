#pragma once

#include "core/files/filestamp.h"
#include "core/files/folderitem.h"
#include "core/text/scenerytext.h"

#include <optional>

namespace kv {

class UserIO;

// The three texts of a run and the offsets of the lines to colour. The main window owns one.
struct SceneryTexts
{
    QString TextModel;
    QString TextSrcSpack;
    QString TextDestSpack;
    OffsetList CoulModSpack;  // line starts in TextModel: model lines the user's file lacks
    OffsetList CoulDestSpack; // line starts in TextDestSpack: user lines the model lacks
    // What the model file and the user's file were when read, so that a save can tell whether
    // another program changed them since (unset for a fetched model or a failed read).
    FileStamp ModelStamp;
    FileStamp SourceStamp;
};

// The three views of a run's texts, in the order of the window's view popup.
enum class View { Model = 0, Before = 1, After = 2 };
// The popup's row after the three views: the difference from "Spack Avant" to "Spack Après", shown
// read-only and never saved.
inline constexpr qint64 DifferencesRow = 3;
// The view a popup row shows; nullopt for a row that is none (the differences row included).
std::optional<View> viewOfRow(qint64 row);
// A view's text; its colour list (null for Before, which has none); the stamp of the file it was
// read from and is saved to (the model's, or the user's file for Before and After).
QString& textOf(SceneryTexts& texts, View view);
OffsetList* coloursOf(SceneryTexts& texts, View view);
FileStamp& stampOf(SceneryTexts& texts, View view);

// Clears the texts before a run; the result and its colour list always.
void InitVars(SceneryTexts& texts, bool clearModel, bool clearSource);

// Builds TextDestSpack from TextSrcSpack in the order of TextModel, keeping each entry's on/off
// state, and fills both colour lists. Both texts must have passed checkSceneryText. Problems are
// reported through `io` as the work goes on, and the answers decide what a warned line becomes.
// `folder` (the folder that holds the user's file) is compared with the result at the end.
void CreerSpack(SceneryTexts& texts, const MaybeItem& folder, UserIO& io);

} // namespace kv
