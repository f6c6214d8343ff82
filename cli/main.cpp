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
    switch (parsed.kind) {
    case kv::cli::ParsedArgs::Kind::Help:
        QTextStream(stdout) << kv::cli::helpText();
        return kv::cli::ExitClean;
    case kv::cli::ParsedArgs::Kind::Error:
        err << parsed.error << '\n' << '\n' << kv::cli::helpText();
        return kv::cli::ExitUsage;
    case kv::cli::ParsedArgs::Kind::Reorder:
    case kv::cli::ParsedArgs::Kind::Apply:
    case kv::cli::ParsedArgs::Kind::Installs:
        break;
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return kv::cli::ExitFailed;
    switch (parsed.kind) {
    case kv::cli::ParsedArgs::Kind::Apply:
        return kv::cli::runApply(parsed.options, out, err);
    case kv::cli::ParsedArgs::Kind::Installs:
        return kv::cli::runInstalls(out, err);
    default:
        return kv::cli::runReorder(parsed.options, out, err);
    }
}
