#pragma once

#include "command.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kv::cli {

// A text of the program's table, by its function in the localisation.
using Text = QString (*)(QStringView language);

struct Option
{
    QString name;
    bool valued;
};
inline const Option OptModel{QStringLiteral("model"), true};
inline const Option OptIni{QStringLiteral("ini"), true};
inline const Option OptArchive{QStringLiteral("archive"), true};
inline const Option OptJson{QStringLiteral("json"), false};
inline const Option OptDryRun{QStringLiteral("dry-run"), false};
inline const Option OptLog{QStringLiteral("log"), true};
inline const Option OptPng{QStringLiteral("png"), true};
inline const Option OptSize{QStringLiteral("size"), true};

// A command: what its line takes, what its help says and what runs it.
struct Command
{
    QString name;
    QList<Option> options;
    QStringList required;
    Text usage;
    Text description;
    QList<Text> optionTexts;
    Text codes;
    Text missing; // when a required option is missing
    RunCommand run;
    // Takes paths after its options (the packs to install); `missingPaths` when none is given.
    Text missingPaths = nullptr;
};

// Every command, in the order of the help (commands.cpp).
const QList<Command>& commands();

// The arguments after the program name, or a French message saying what is wrong with them.
// Options take their value as the next argument or after "=", in any order, before or after the
// command.
struct ParsedArgs
{
    enum class Kind { Help, Version, Run, Error } kind = Kind::Error;
    // Run: the command to run. Help: the command whose help is asked, null for the whole tool.
    // Error: the command given, if one was, whose usage goes with the message.
    const Command* command = nullptr;
    CommandOptions options;
    QString error;
};
ParsedArgs parseArguments(const QStringList& args);

// The help of one command, or of the whole tool for null.
QString helpText(const Command* only = nullptr);
// What goes with a refused command line: the usage of the command (of every command when none
// was given) and where the help is.
QString usageText(const Command* only);
QString versionText();

} // namespace kv::cli
