#include "arguments.h"

#include "cliio.h"
#include "core/text/localisation.h"
#include "kvversion.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace kv::cli {
namespace {

using Kind = ParsedArgs::Kind;
using Text = QString (*)(QStringView language);

struct Option
{
    QString name;
    bool valued;
};
const Option Model{u"model"_s, true};
const Option Ini{u"ini"_s, true};
const Option Archive{u"archive"_s, true};
const Option Json{u"json"_s, false};
const Option DryRun{u"dry-run"_s, false};
const Option Help{u"help"_s, false};
const Option Version{u"version"_s, false};
// Every option the parser knows; each command takes some of them.
const Option AllOptions[] = {Model, Ini, Archive, Json, DryRun, Help, Version};

// Each command with what it takes and what its help says.
struct Command
{
    QString name;
    Kind kind;
    QList<Option> options;
    QStringList required;
    Text usage;
    Text description;
    QList<Text> optionTexts;
    Text codes;
    Text missing; // when a required option is missing
};

const QList<Command>& commands()
{
    static const QList<Command> table = {
        {u"reorder"_s,
         Kind::Reorder,
         {Model, Ini, Json},
         {Model.name, Ini.name},
         Localisation::Cli_UsageReorder,
         Localisation::Cli_DescReorder,
         {Localisation::Cli_OptModel, Localisation::Cli_OptIni, Localisation::Cli_OptJsonReorder},
         Localisation::Cli_CodesReorder,
         Localisation::Cli_OptionsObligatoires},
        {u"apply"_s,
         Kind::Apply,
         {Model, Ini, Archive, DryRun},
         {Model.name, Ini.name},
         Localisation::Cli_UsageApply,
         Localisation::Cli_DescApply,
         {Localisation::Cli_OptModel, Localisation::Cli_OptIni, Localisation::Cli_OptArchive,
          Localisation::Cli_OptDryRun},
         Localisation::Cli_CodesApply,
         Localisation::Cli_OptionsObligatoires},
        {u"installs"_s,
         Kind::Installs,
         {},
         {},
         Localisation::Cli_UsageInstalls,
         Localisation::Cli_DescInstalls,
         {},
         Localisation::Cli_CodesInstalls,
         nullptr},
        {u"propose"_s,
         Kind::Propose,
         {Model, Ini, Json},
         {Ini.name},
         Localisation::Cli_UsagePropose,
         Localisation::Cli_DescPropose,
         {Localisation::Cli_OptModel, Localisation::Cli_OptIni, Localisation::Cli_OptJsonPropose},
         Localisation::Cli_CodesPropose,
         Localisation::Cli_OptionIniObligatoire},
    };
    return table;
}

const Command* commandOf(Kind kind)
{
    for (const Command& command : commands()) {
        if (command.kind == kind)
            return &command;
    }
    return nullptr;
}

// The option `name` as it was typed in `args`: "--x" or "-x".
QString typed(const QString& name, const QStringList& args)
{
    const QString long_ = u"--"_s + name;
    for (const QString& arg : args) {
        if (arg == long_ || arg.startsWith(long_ + u'='))
            return long_;
    }
    return u"-"_s + name;
}

ParsedArgs refused(QString message, Kind topic = Kind::Help)
{
    ParsedArgs parsed;
    parsed.error = std::move(message);
    parsed.topic = topic;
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
        parser.addOption(option.valued ? QCommandLineOption(names, {}, option.name)
                                       : QCommandLineOption(names));
    }
    const bool understood = parser.parse(QStringList{u"kestrolvandium-cli"_s} + args);
    const QStringList positional = parser.positionalArguments();
    const Command* command = nullptr;
    if (!positional.isEmpty()) {
        for (const Command& c : commands()) {
            if (positional.constFirst() == c.name)
                command = &c;
        }
    }
    const Kind topic = command ? command->kind : Kind::Help;
    const QString commandName = command ? command->name : u"kestrolvandium-cli"_s;
    if (!understood) {
        if (!parser.unknownOptionNames().isEmpty())
            return refused(
                filled(Localisation::Cli_OptionInconnue(),
                       {commandName, typed(parser.unknownOptionNames().constFirst(), args)}),
                topic);
        // The parser's other refusals: a value given to an option that takes none, or a valued
        // option last, with nothing after it.
        for (const QString& arg : args) {
            for (const Option& flag : AllOptions) {
                const QString typedFlag = u"--"_s + flag.name;
                if (!flag.valued && arg.startsWith(typedFlag + u'='))
                    return refused(filled(Localisation::Cli_OptionSansValeurPermise(), {typedFlag}),
                                   topic);
            }
        }
        return refused(filled(Localisation::Cli_OptionSansValeur(), {args.value(args.size() - 1)}),
                       topic);
    }
    if (parser.isSet(Version.name)) {
        ParsedArgs parsed;
        parsed.kind = Kind::Version;
        return parsed;
    }
    if (parser.isSet(Help.name) && (command || positional.isEmpty())) {
        ParsedArgs parsed;
        parsed.kind = Kind::Help;
        parsed.topic = topic;
        return parsed;
    }
    if (!command)
        return refused(positional.isEmpty() ? Localisation::Cli_CommandeManquante()
                                            : filled(Localisation::Cli_CommandeInconnue(),
                                                     {positional.constFirst()}));
    if (positional.size() > 1)
        return refused(filled(Localisation::Cli_OptionInconnue(), {commandName, positional.at(1)}),
                       topic);
    for (const QString& name : parser.optionNames()) {
        const bool own = std::any_of(command->options.cbegin(), command->options.cend(),
                                     [&](const Option& o) { return o.name == name; });
        if (!own)
            return refused(
                filled(Localisation::Cli_OptionInconnue(), {commandName, typed(name, args)}),
                topic);
    }
    ParsedArgs parsed;
    ReorderOptions& o = parsed.options;
    o.model = parser.value(Model.name);
    o.ini = parser.value(Ini.name);
    o.archive = parser.value(Archive.name);
    o.json = parser.isSet(Json.name);
    o.dryRun = parser.isSet(DryRun.name);
    for (const QString& name : command->required) {
        if (parser.value(name).isEmpty())
            return refused(command->missing({}), topic);
    }
    parsed.kind = command->kind;
    return parsed;
}

QString helpText(ParsedArgs::Kind topic)
{
    const Command* only = commandOf(topic);
    QStringList usages;
    QStringList descriptions;
    QStringList options;
    QStringList codes;
    for (const Command& command : commands()) {
        if (only && &command != only)
            continue;
        usages << command.usage({});
        descriptions << command.description({});
        for (const Text text : command.optionTexts) {
            if (!options.contains(text({})))
                options << text({});
        }
        codes << command.codes({});
    }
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

QString usageText(ParsedArgs::Kind topic)
{
    QStringList usages;
    for (const Command& command : commands()) {
        if (command.kind == topic || !commandOf(topic))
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
