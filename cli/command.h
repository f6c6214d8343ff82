#pragma once

#include <QString>
#include <QStringList>

class QIODevice;
class QTextStream;

namespace kv::cli {

// Exit statuses of the commands.
enum ExitStatus : int {
    ExitClean = 0,       // a result, no dialog
    ExitWithDialogs = 1, // a result, with dialogs
    ExitFailed = 2,    // an error text stands in place of the model, the user's text or the result;
                       // for apply, nothing was written
    ExitUnchanged = 3, // apply: the file already holds the result
    ExitUsage = 64,
};

// The options of a command line; each command reads those it takes.
struct CommandOptions
{
    QString model; // file path or http(s) URL
    QString ini;   // file path, or xp12, xp11, xp10 for a recorded X-Plane installation
    bool json = false;
    // apply only
    QString archive;
    bool dryRun = false;
    // check only
    QString log; // X-Plane's Log.txt
    // map only
    QString png;  // the image to write
    QString size; // its size, "1920x1080"
    // install only: the archives and folders to install
    QStringList paths;
};

// What a command does once its line is accepted: its result on `out`, messages on `err`; returns
// an ExitStatus.
using RunCommand = int (*)(const CommandOptions& options, QIODevice& out, QTextStream& err);

} // namespace kv::cli
