// The commands of kestrolvandium-cli, one entry each.
#include "applycommand.h"
#include "arguments.h"
#include "checkcommand.h"
#include "installcommand.h"
#include "installscommand.h"
#include "mapcommand.h"
#include "proposecommand.h"
#include "reordercommand.h"

#include "core/text/localisation.h"

using namespace Qt::StringLiterals;

namespace kv::cli {

// Holds the table that drives the command line: what each command accepts, requires, prints as
// help and runs. Rows are filled by position, so the order within a row must match the members of
// Command; installs requires no option and gives nullptr for the text about required ones. Help
// texts follow the order of the accepted options: for check, the ini, log and JSON texts stand in
// the same places as OptIni, OptLog and OptJson.
const QList<Command>& commands()
{
    // Built on the first call and then shared, so the returned reference stays valid until the
    // program's statics are destroyed. The Localisation entries are named without a call: the
    // table holds the functions, and a text is looked up when its function is used, not when the
    // table is built. The last text is given for install alone; the other rows leave it at its
    // default.
    static const QList<Command> table = {
        {u"reorder"_s,
         {OptModel, OptIni, OptJson},
         {OptModel.name, OptIni.name},
         Localisation::Cli_UsageReorder,
         Localisation::Cli_DescReorder,
         {Localisation::Cli_OptModel, Localisation::Cli_OptIni, Localisation::Cli_OptJsonReorder},
         Localisation::Cli_CodesReorder,
         Localisation::Cli_OptionsObligatoires,
         runReorder},
        {u"apply"_s,
         {OptModel, OptIni, OptArchive, OptDryRun},
         {OptModel.name, OptIni.name},
         Localisation::Cli_UsageApply,
         Localisation::Cli_DescApply,
         {Localisation::Cli_OptModel, Localisation::Cli_OptIni, Localisation::Cli_OptArchive,
          Localisation::Cli_OptDryRun},
         Localisation::Cli_CodesApply,
         Localisation::Cli_OptionsObligatoires,
         runApply},
        {u"installs"_s,
         {},
         {},
         Localisation::Cli_UsageInstalls,
         Localisation::Cli_DescInstalls,
         {},
         Localisation::Cli_CodesInstalls,
         nullptr,
         runInstalls},
        {u"propose"_s,
         {OptModel, OptIni, OptJson},
         {OptIni.name},
         Localisation::Cli_UsagePropose,
         Localisation::Cli_DescPropose,
         {Localisation::Cli_OptModel, Localisation::Cli_OptIni, Localisation::Cli_OptJsonPropose},
         Localisation::Cli_CodesPropose,
         Localisation::Cli_OptionIniObligatoire,
         runPropose},
        {u"check"_s,
         {OptIni, OptLog, OptJson},
         {OptIni.name},
         Localisation::Cli_UsageCheck,
         Localisation::Cli_DescCheck,
         {Localisation::Cli_OptIni, Localisation::Cli_OptLog, Localisation::Cli_OptJsonCheck},
         Localisation::Cli_CodesCheck,
         Localisation::Cli_OptionIniObligatoire,
         runCheck},
        {u"map"_s,
         {OptIni, OptPng, OptSize, OptJson},
         {OptIni.name},
         Localisation::Cli_UsageMap,
         Localisation::Cli_DescMap,
         {Localisation::Cli_OptIni, Localisation::Cli_OptPng, Localisation::Cli_OptSize,
          Localisation::Cli_OptJsonMap},
         Localisation::Cli_CodesMap,
         Localisation::Cli_OptionIniObligatoire,
         runMap},
        {u"install"_s,
         {OptIni, OptArchive, OptDryRun, OptJson},
         {OptIni.name},
         Localisation::Cli_UsageInstall,
         Localisation::Cli_DescInstall,
         {Localisation::Cli_OptIni, Localisation::Cli_OptArchive,
          Localisation::Cli_OptDryRunInstall, Localisation::Cli_OptJsonInstall},
         Localisation::Cli_CodesInstall,
         Localisation::Cli_OptionIniObligatoire,
         runInstall,
         Localisation::Cli_InstSansPack},
    };
    return table;
}

} // namespace kv::cli
