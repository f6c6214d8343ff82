#include "cliio.h"
#include "reordercommand.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const kv::cli::ParsedArgs parsed = kv::cli::parseArguments(app.arguments().mid(1));
    if (parsed.kind == kv::cli::ParsedArgs::Kind::Error) {
        err << parsed.error << '\n' << kv::cli::usageText(parsed.topic);
        return kv::cli::ExitUsage;
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return kv::cli::ExitFailed;
    switch (parsed.kind) {
    case kv::cli::ParsedArgs::Kind::Help:
    case kv::cli::ParsedArgs::Kind::Version: {
        // Checked like any other output: a help cut short is an error too.
        kv::cli::OutputWriter writer(out);
        writer.write(parsed.kind == kv::cli::ParsedArgs::Kind::Help
                         ? kv::cli::helpText(parsed.topic)
                         : kv::cli::versionText());
        return writer.finish(err) ? kv::cli::ExitClean : kv::cli::ExitFailed;
    }
    case kv::cli::ParsedArgs::Kind::Apply:
        return kv::cli::runApply(parsed.options, out, err);
    case kv::cli::ParsedArgs::Kind::Propose:
        return kv::cli::runPropose(parsed.options, out, err);
    case kv::cli::ParsedArgs::Kind::Installs:
        return kv::cli::runInstalls(out, err);
    default:
        return kv::cli::runReorder(parsed.options, out, err);
    }
}
