#pragma once

#include <QString>

#include <optional>

class QTextStream;

namespace kv {
struct FileStamp;
struct ModelRead;
struct SceneryTexts;
class UserIO;
} // namespace kv

// What several commands read: the user's file, the model and the result built from both.
namespace kv::cli {

// A path typed on the command line, taken from the current folder and written in the platform's
// path text.
QString absolutePathText(const QString& path);

// The scenery_packs.ini that --ini names: a path, or the file of the first recorded installation
// of that X-Plane version whose file exists. nullopt, with the message on `err`, when none is.
std::optional<QString> sceneryIniPath(const QString& ini, QTextStream& err);

// The program's data folder, where the DSF cache is kept, made as the window makes it (and taken
// over from the older layout); "" with a note on `err` when it cannot be made.
QString dataFolder(QTextStream& err);

// The model at `location`, a path typed on the command line or an http(s) URL, as read or fetched
// (a failure as its error text).
ModelRead readModel(const QString& location);

// One press of the Run button without a window: the model as read or fetched, the user's file
// read, both checked, and the result built. Returns whether a result was built.
bool buildResult(SceneryTexts& texts, const QString& model, const QString& iniPath, UserIO& io);

// The save of `apply`: a dated copy of the file into `archive` when given, then the whole-file
// write of `text`, refused when the file is no longer what `readAs` describes. The copy made and
// the copies of an old content kept are said on `err`.
struct CliSave
{
    QString why;             // why nothing was written, in French; "" when written
    bool keptCopies = false; // copies an interrupted earlier save left were named
};
CliSave saveAsApply(const QString& iniPath, const QString& text, const FileStamp& readAs,
                    const QString& archive, QTextStream& err);

} // namespace kv::cli
