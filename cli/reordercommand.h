#pragma once

#include <QString>
#include <QStringList>

class QIODevice;
class QTextStream;

namespace kv::cli {

// Exit statuses of the command.
enum ExitStatus : int {
    ExitClean = 0,       // a result, no dialog
    ExitWithDialogs = 1, // a result, with dialogs
    ExitFailed = 2, // an error text stands in place of the model, the user's text or the result
    ExitUsage = 64,
};

struct ReorderOptions
{
    QString model; // file path or http(s) URL
    QString ini;
    bool json = false;
};

// The arguments after the program name, or a French message saying what is wrong with them.
struct ParsedArgs
{
    enum class Kind { Help, Reorder, Error } kind = Kind::Error;
    ReorderOptions options;
    QString error;
};
ParsedArgs parseArguments(const QStringList& args);

QString helpText();

// One press of the Run button without a window: writes the result on `out`, dialogs on `err`.
int runReorder(const ReorderOptions& options, QIODevice& out, QTextStream& err);

} // namespace kv::cli
