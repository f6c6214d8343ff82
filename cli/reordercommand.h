#pragma once

#include "arguments.h"

#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;
class QTextStream;

namespace kv {
struct ModelRead;
struct SceneryTexts;
class UserIO;
} // namespace kv

namespace kv::cli {

// Exit statuses of the command.
enum ExitStatus : int {
    ExitClean = 0,       // a result, no dialog
    ExitWithDialogs = 1, // a result, with dialogs
    ExitFailed = 2,    // an error text stands in place of the model, the user's text or the result;
                       // for apply, nothing was written
    ExitUnchanged = 3, // apply: the file already holds the result
    ExitUsage = 64,
};

// A path typed on the command line, taken from the current folder and written in the platform's
// path text.
QString absolutePathText(const QString& path);

// The scenery_packs.ini that --ini names: a path, or the file of the first recorded installation
// of that X-Plane version whose file exists. nullopt, with the message on `err`, when none is.
std::optional<QString> sceneryIniPath(const QString& ini, QTextStream& err);

// The model at `location`, a path typed on the command line or an http(s) URL, as read or fetched
// (a failure as its error text).
ModelRead readModel(const QString& location);

// One press of the Run button without a window: the model as read or fetched, the user's file
// read, both checked, and the result built. Returns whether a result was built.
bool buildResult(SceneryTexts& texts, const QString& model, const QString& iniPath, UserIO& io);

// One press of the Run button without a window: writes the result on `out`, dialogs on `err`.
int runReorder(const ReorderOptions& options, QIODevice& out, QTextStream& err);

// The result written over the user's file as "Sauv fichier" writes it, after the archive copy when
// one is asked for; with dryRun, the difference it would make is printed on `out` instead.
int runApply(const ReorderOptions& options, QIODevice& out, QTextStream& err);

// A model proposed from what the installed packs contain, on `out`; warnings on `err`.
int runPropose(const ReorderOptions& options, QIODevice& out, QTextStream& err);

// The X-Plane installations recorded on this machine, newest version first.
int runInstalls(QIODevice& out, QTextStream& err);

} // namespace kv::cli
