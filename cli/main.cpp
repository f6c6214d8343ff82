/*
 * Parses the arguments, then either runs the chosen command with standard output and standard
 * error or prints the help or version itself. The command's return value becomes the exit status
 * of the process.
 */
#include "arguments.h"
#include "cliio.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    using kv::cli::ParsedArgs;
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const ParsedArgs parsed = kv::cli::parseArguments(app.arguments().mid(1));
    // Handled before standard output is opened: a refused line writes on standard error only.
    if (parsed.kind == ParsedArgs::Kind::Error) {
        err << parsed.error << '\n' << kv::cli::usageText(parsed.command);
        return kv::cli::ExitUsage;
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return kv::cli::ExitFailed;
    // For Run the command is never tested for null, so the parser must have set it.
    if (parsed.kind == ParsedArgs::Kind::Run)
        return parsed.command->run(parsed.options, out, err);
    // Checked like any other output: a help cut short is an error too.
    kv::cli::OutputWriter writer(out);
    writer.write(parsed.kind == ParsedArgs::Kind::Help ? kv::cli::helpText(parsed.command)
                                                       : kv::cli::versionText());
    return writer.finish(err) ? kv::cli::ExitClean : kv::cli::ExitFailed;
}
