#pragma once

#include <QString>
#include <QStringList>

namespace kv::cli {

struct ReorderOptions
{
    QString model; // file path or http(s) URL
    QString ini;   // file path, or xp12, xp11, xp10 for a recorded X-Plane installation
    bool json = false;
    // apply only
    QString archive;
    bool dryRun = false;
};

// The arguments after the program name, or a French message saying what is wrong with them.
// Options take their value as the next argument or after "=", in any order, before or after the
// command.
struct ParsedArgs
{
    enum class Kind { Help, Version, Reorder, Apply, Installs, Propose, Error } kind = Kind::Error;
    // Help: the command whose help is asked (Help for the whole tool); Error: the command given,
    // if one was, whose usage goes with the message.
    Kind topic = Kind::Help;
    ReorderOptions options;
    QString error;
};
ParsedArgs parseArguments(const QStringList& args);

// The help of one command, or of the whole tool for Help.
QString helpText(ParsedArgs::Kind topic = ParsedArgs::Kind::Help);
// What goes with a refused command line: the usage of the command (of every command when none
// was given) and where the help is.
QString usageText(ParsedArgs::Kind topic);
QString versionText();

} // namespace kv::cli
