/*
 * Turns the command line into a ParsedArgs and makes the help, usage and version texts. Parsing
 * goes from the general to the particular: what the parser itself refuses, then version and help,
 * then the command, its own options, their values, and last what the command requires. The first
 * fault found ends it, so one message is given at a time. The command table drives both the checks
 * and the texts, which keeps the two in step.
 */
#include "arguments.h"

#include "cliio.h"
#include "core/text/localisation.h"
#include "kvversion.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace kv::cli {
namespace {

// These two are answered before the check of each command's own options, so a command need not
// list them.
const Option Help{u"help"_s, false};
const Option Version{u"version"_s, false};
// Every option the parser knows; each command takes some of them.
const Option AllOptions[] = {OptModel, OptIni, OptArchive, OptJson, OptDryRun,
                             OptLog,   OptPng, OptSize,    Help,    Version};

// The option `name` as it was typed in `args`: "--x" or "-x".
QString typed(const QString& name, const QStringList& args)
{
    // The parser gives back bare names, without their dashes. For "--foo=3" the name foo matches
    // the second test and gives "--foo"; a name not found in that form is taken as a short one,
    // "-f".
    const QString long_ = u"--"_s + name;
    for (const QString& arg : args) {
        if (arg == long_ || arg.startsWith(long_ + u'='))
            return long_;
    }
    return u"-"_s + name;
}

// The kind is left at its default, Error. The command, when known, lets the caller show that
// command's usage rather than all of them.
ParsedArgs refused(QString message, const Command* command = nullptr)
{
    ParsedArgs parsed;
    parsed.error = std::move(message);
    parsed.command = command;
    return parsed;
}

} // namespace

ParsedArgs parseArguments(const QStringList& args)
{
    // Every option of every command is known to the parser; each command then refuses the ones
    // that are not its own.
    QCommandLineParser parser;
    for (const Option& option : AllOptions) {
        const QStringList names =
            option.name == Help.name ? QStringList{u"h"_s, Help.name} : QStringList{option.name};
        // The third argument is the value's name, and giving one is what makes the option take a
        // value; without it the option is a plain flag.
        parser.addOption(option.valued ? QCommandLineOption(names, {}, option.name)
                                       : QCommandLineOption(names));
    }
    // The parser expects the program's name first and skips it. Unlike process(), parse() returns
    // false on an error instead of ending the program, so the messages stay ours.
    const bool understood = parser.parse(QStringList{u"kestrolvandium-cli"_s} + args);
    const QStringList positional = parser.positionalArguments();
    const Command* command = nullptr;
    // The command is the first word that is neither an option nor an option's value, which is why
    // options may come before it. It is looked up even when parsing failed, so that the refusal
    // can name it.
    if (!positional.isEmpty()) {
        for (const Command& c : commands()) {
            if (positional.constFirst() == c.name)
                command = &c;
        }
    }
    const QString commandName = command ? command->name : u"kestrolvandium-cli"_s;
    if (!understood) {
        // Unknown names come first, as the parser lists them itself; the other causes have to be
        // worked out from the arguments.
        if (!parser.unknownOptionNames().isEmpty())
            return refused(
                filled(Localisation::Cli_OptionInconnue(),
                       {commandName, typed(parser.unknownOptionNames().constFirst(), args)}),
                command);
        // The parser's other refusals: a value given to an option that takes none, or a valued
        // option last, with nothing after it.
        for (const QString& arg : args) {
            // "--json=1" is caught here and reported as "--json".
            for (const Option& flag : AllOptions) {
                const QString typedFlag = u"--"_s + flag.name;
                if (!flag.valued && arg.startsWith(typedFlag + u'='))
                    return refused(filled(Localisation::Cli_OptionSansValeurPermise(), {typedFlag}),
                                   command);
            }
        }
        // What remains is a valued option with nothing after it, so it is the last argument:
        // "check --ini" names "--ini".
        return refused(filled(Localisation::Cli_OptionSansValeur(), {args.value(args.size() - 1)}),
                       command);
    }
    // Version wins over everything that follows, even a command that does not exist.
    if (parser.isSet(Version.name)) {
        ParsedArgs parsed;
        parsed.kind = ParsedArgs::Kind::Version;
        return parsed;
    }
    // Help beside an unknown command word is not answered: it falls through to the refusal below,
    // which names that word.
    if (parser.isSet(Help.name) && (command || positional.isEmpty())) {
        ParsedArgs parsed;
        parsed.kind = ParsedArgs::Kind::Help;
        parsed.command = command;
        return parsed;
    }
    if (!command)
        return refused(positional.isEmpty() ? Localisation::Cli_CommandeManquante()
                                            : filled(Localisation::Cli_CommandeInconnue(),
                                                     {positional.constFirst()}));
    // A second word is an error unless the command takes paths, which a non-null missingPaths
    // tells.
    if (positional.size() > 1 && !command->missingPaths)
        return refused(filled(Localisation::Cli_OptionInconnue(), {commandName, positional.at(1)}),
                       command);
    // The parser accepted the option because some command may take it. One that this command does
    // not list is refused with the same message as an unknown one.
    for (const QString& name : parser.optionNames()) {
        const bool own = std::any_of(command->options.cbegin(), command->options.cend(),
                                     [&](const Option& o) { return o.name == name; });
        if (!own)
            return refused(
                filled(Localisation::Cli_OptionInconnue(), {commandName, typed(name, args)}),
                command);
    }
    ParsedArgs parsed;
    // Every valued option names a file, a folder or where to fetch one; `apply` writes the file
    // --ini names, so a second value is refused rather than taken in place of the first.
    for (const Option& option : AllOptions) {
        // Flags give an empty list and so pass both checks: "--json --json" is the same as one.
        const QStringList values = option.valued ? parser.values(option.name) : QStringList();
        if (values.size() > 1)
            return refused(filled(Localisation::Cli_OptionRepetee(),
                                  {u"--"_s + option.name, values.at(0), values.at(1)}),
                           command);
        // The system gives the arguments as bytes; those that are not UTF-8 arrive as U+FFFD and
        // would name another file, or none.
        if (!values.isEmpty() && values.constFirst().contains(QChar::ReplacementCharacter))
            return refused(filled(Localisation::Cli_CheminNonUtf8(),
                                  {u"--"_s + option.name, values.constFirst()}),
                           command);
    }
    CommandOptions& o = parsed.options;
    // An option not given yields an empty string, so from here on absent and empty look the same.
    o.model = parser.value(OptModel.name);
    o.ini = parser.value(OptIni.name);
    o.archive = parser.value(OptArchive.name);
    o.json = parser.isSet(OptJson.name);
    o.dryRun = parser.isSet(OptDryRun.name);
    o.log = parser.value(OptLog.name);
    o.png = parser.value(OptPng.name);
    o.size = parser.value(OptSize.name);
    for (const QString& name : command->required) {
        // Testing the value rather than the presence also refuses "--model=" with nothing after
        // the sign.
        if (parser.value(name).isEmpty())
            return refused(command->missing({}), command);
    }
    if (command->missingPaths) {
        // The first positional word is the command itself.
        o.paths = positional.mid(1);
        if (o.paths.isEmpty())
            return refused(command->missingPaths({}), command);
        for (const QString& path : std::as_const(o.paths)) {
            // An empty path is refused along with the undecodable ones; one bad path refuses the
            // whole command line.
            if (path.isEmpty() || path.contains(QChar::ReplacementCharacter))
                return refused(filled(Localisation::Cli_CheminNonUtf8(), {command->name, path}),
                               command);
        }
    }
    // Set only once every check has passed: until then the default kind is Error.
    parsed.kind = ParsedArgs::Kind::Run;
    parsed.command = command;
    return parsed;
}

QString helpText(const Command* only)
{
    QStringList usages;
    QStringList descriptions;
    QStringList options;
    QStringList codes;
    for (const Command& command : commands()) {
        // Commands are compared by address, so `only` must point into the list that commands()
        // returns, as the one from parseArguments does.
        if (only && &command != only)
            continue;
        usages << command.usage({});
        descriptions << command.description({});
        for (const Text text : command.optionTexts) {
            // Options shared by several commands are described once, at the place where they first
            // appear.
            if (!options.contains(text({})))
                options << text({});
        }
        codes << command.codes({});
    }
    // The lines that belong to the whole tool are left out of a single command's help.
    if (!only)
        usages << Localisation::Cli_UsageAide();
    options << Localisation::Cli_OptHelp();
    if (!only)
        options << Localisation::Cli_OptVersion();
    codes << Localisation::Cli_CodesTous();
    return Localisation::Cli_AideUsage() + u'\n' + usages.join(u'\n') + u"\n\n"_s
           + descriptions.join(u'\n') + u"\n\n"_s + options.join(u'\n') + u"\n\n"_s
           + Localisation::Cli_AideNotes() + u"\n\n"_s + codes.join(u'\n') + u'\n';
}

// The short form for errors: usage lines and a closing pointer, with no descriptions, options or
// exit codes.
QString usageText(const Command* only)
{
    QStringList usages;
    for (const Command& command : commands()) {
        if (!only || &command == only)
            usages << command.usage({});
    }
    return Localisation::Cli_AideUsage() + u'\n' + usages.join(u'\n') + u'\n'
           + Localisation::Cli_UsageCourt() + u'\n';
}

QString versionText()
{
    return filled(Localisation::Cli_Version(), {QString::fromLatin1(build::Version)}) + u'\n';
}

} // namespace kv::cli
