#include "reordercommand.h"

#include "cliio.h"
#include "core/files/xplaneinstalls.h"
#include "core/net/modelfetch.h"
#include "core/net/modelsources.h"
#include "core/reorder/run.h"

#include <QDir>
#include <QFileDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv::cli {
namespace {

// The network connection URL sources share. Kept for the life of the process: deleting the network
// manager right after an abort can wait seconds for its thread, and the command ends soon after
// anyway.
ModelFetcher& fetcher()
{
    static ModelFetcher* const kept = new ModelFetcher;
    return *kept;
}

// Offsets counted in UTF-16 units, as the texts hold them, turned into code points.
QJsonArray codePointOffsets(const QString& text, const OffsetList& offsets)
{
    OffsetList sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    QHash<qint64, qint64> converted;
    qint64 position = 0;
    qint64 surrogates = 0;
    for (const qint64 offset : sorted) {
        const qint64 end = std::min<qint64>(offset, text.size());
        for (; position < end; ++position) {
            if (text.at(position).isLowSurrogate())
                ++surrogates;
        }
        converted.insert(offset, offset - surrogates);
    }
    QJsonArray result;
    for (const qint64 offset : offsets)
        result.append(converted.value(offset));
    return result;
}

} // namespace

QString absolutePathText(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

std::optional<QString> sceneryIniPath(const QString& ini, QTextStream& err)
{
    const std::optional<int> version = xplane::versionNamed(ini);
    if (!version)
        return absolutePathText(ini);
    const QString folder = xplane::defaultPrefsFolder();
    QStringList notes;
    const std::optional<QString> found =
        xplane::sceneryIniOf(xplane::recordedInstalls(folder, &notes), *version);
    for (const QString& note : notes)
        err << note << '\n';
    if (!found)
        err << u"Aucune installation d'X-Plane %1 avec un fichier scenery_packs.ini n'est "
               "enregistrée dans « %2 »."_s.arg(*version)
                   .arg(QDir::toNativeSeparators(folder))
            << '\n';
    return found;
}

ParsedArgs parseArguments(const QStringList& args)
{
    ParsedArgs parsed;
    if (args.contains(u"--help"_s) || args.contains(u"-h"_s)) {
        parsed.kind = ParsedArgs::Kind::Help;
        return parsed;
    }
    // Each command with the options it takes; the ones followed by a value first.
    struct Command
    {
        QString name;
        ParsedArgs::Kind kind;
        QStringList valued;
        QStringList flags;
    };
    const Command commands[] = {
        {u"reorder"_s, ParsedArgs::Kind::Reorder, {u"--model"_s, u"--ini"_s}, {u"--json"_s}},
        {u"apply"_s,
         ParsedArgs::Kind::Apply,
         {u"--model"_s, u"--ini"_s, u"--archive"_s},
         {u"--dry-run"_s}},
        {u"installs"_s, ParsedArgs::Kind::Installs, {}, {}},
    };
    const Command* command = nullptr;
    for (const Command& c : commands) {
        if (!args.isEmpty() && args.constFirst() == c.name)
            command = &c;
    }
    if (!command) {
        parsed.error = args.isEmpty() ? u"Commande manquante."_s
                                      : u"Commande inconnue : « %1 »."_s.arg(args.constFirst());
        return parsed;
    }
    ReorderOptions& o = parsed.options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (command->flags.contains(arg)) {
            (arg == u"--json" ? o.json : o.dryRun) = true;
        } else if (command->valued.contains(arg)) {
            if (i + 1 >= args.size()) {
                parsed.error = u"L'option %1 attend une valeur."_s.arg(arg);
                return parsed;
            }
            QString& value = arg == u"--model" ? o.model : arg == u"--ini" ? o.ini : o.archive;
            value = args.at(++i);
        } else {
            parsed.error = u"Option inconnue pour %1 : « %2 »."_s.arg(command->name, arg);
            return parsed;
        }
    }
    if (command->kind != ParsedArgs::Kind::Installs && (o.model.isEmpty() || o.ini.isEmpty())) {
        parsed.error = u"Les options --model et --ini sont obligatoires."_s;
        return parsed;
    }
    parsed.kind = command->kind;
    return parsed;
}

QString helpText()
{
    return uR"(Usage :
  kestrolvandium-cli reorder --model <fichier ou URL> --ini <fichier ou xp12> [--json]
  kestrolvandium-cli apply --model <fichier ou URL> --ini <fichier ou xp12>
                           [--archive <dossier>] [--dry-run]
  kestrolvandium-cli installs

reorder   Réordonne un fichier scenery_packs.ini d'X-Plane d'après un modèle, comme un
          clic sur « Générer » dans Kestrolvandium, sans fenêtre et sans rien écrire
          sur le disque : le résultat est écrit sur la sortie standard.
apply     Construit le même résultat et l'enregistre à la place du fichier, comme
          « Sauv fichier ». Rien n'est écrit si le résultat est une erreur, si le
          fichier est déjà dans cet ordre, s'il est en lecture seule, ou s'il change
          pendant sa lecture ou avant d'être remplacé (un autre programme l'écrit :
          réessayez). À lancer avant X-Plane, qui réécrit le fichier à sa façon.
          D'ordinaire, un nouveau fichier, écrit à côté puis renommé, remplace
          l'ancien d'un seul coup : une panne laisse l'ancien ou le nouveau, jamais
          un mélange. Un fichier qui a d'autres noms (liens physiques), ou dont le
          propriétaire ou un attribut ne peut pas être donné à un nouveau fichier,
          est réécrit sur place, ce qui n'est pas atomique : une copie de l'ancien
          contenu est d'abord mise à côté (.scenery_packs.ini.<lettres>.old) et
          signalée par l'enregistrement suivant si une panne l'y a laissée.
installs  Liste les installations d'X-Plane enregistrées sur cette machine (la plus
          récente version d'abord), avec leur fichier scenery_packs.ini.

  --model    le modèle : un chemin de fichier ou une adresse http:// ou https://
  --ini      le fichier scenery_packs.ini (son dossier est comparé aux sous-dossiers
             de « Custom Scenery »), ou xp12, xp11, xp10 : celui de la première
             installation enregistrée de cette version dont le fichier existe
  --json     (reorder) écrit un objet JSON : model, before, after, modelMissing,
             afterAdded (positions de début de ligne, en points de code) et messages
  --archive  (apply) copie d'abord l'ancien fichier dans ce dossier, sous un nom
             daté (scenery_packs_2024-03-05_14'07'09.ini)
  --dry-run  (apply) n'écrit rien et affiche les différences entre le fichier et
             le résultat au format de diff -u, que patch applique (les blocs
             peuvent être découpés autrement que par GNU diff)
  --help     affiche cette aide

Le texte de chaque message (toujours répondu par « Ok ») est écrit sur la sortie
d'erreur. Les chemins relatifs partent du dossier courant.

Code de sortie de reorder :
  0   résultat construit, aucun message
  1   résultat construit, avec des messages
  2   échec : un texte d'erreur remplace le modèle, le fichier ou le résultat, ou le
      résultat n'a pas pu être écrit en entier sur la sortie standard
Code de sortie de apply (avec --dry-run : ce qui serait fait) :
  0   fichier enregistré, aucun message
  1   fichier enregistré, avec des messages
  2   rien n'a été écrit à cause d'une erreur (modèle, fichier, archive, écriture,
      fichier en lecture seule) ou parce que le fichier a changé pendant sa
      lecture : réessayez ; l'ancien fichier est intact
  3   rien n'a été écrit : le fichier est déjà dans cet ordre
Code de sortie de installs : 0 si une installation au moins est enregistrée, 2 sinon.
Pour toutes les commandes :
  64  arguments incorrects
)"_s;
}

bool buildResult(SceneryTexts& texts, const QString& model, const QString& iniPath, UserIO& io)
{
    InitVars(texts, true, true);
    const ModelKind kind = kindOfLocation(model);
    const std::unique_ptr<ModelSource> source =
        makeModelSource(kind, kind == ModelKind::File ? absolutePathText(model) : model, fetcher());
    ModelRead read = awaitModel(*source);
    texts.TextModel = std::move(read.text);
    texts.ModelStamp = std::move(read.stamp);
    return RunChecksAndReorder(texts, iniPath, io);
}

int runReorder(const ReorderOptions& options, QIODevice& out, QTextStream& err)
{
    const std::optional<QString> iniPath = sceneryIniPath(options.ini, err);
    if (!iniPath)
        return ExitFailed;
    CliIO io(err);
    SceneryTexts texts;
    const bool built = buildResult(texts, options.model, *iniPath, io);
    const int status = !built ? ExitFailed : io.shown().isEmpty() ? ExitClean : ExitWithDialogs;

    OutputWriter writer(out);
    if (options.json) {
        QJsonArray messages;
        for (const CliIO::Shown& shown : io.shown())
            messages.append(
                QJsonObject{{u"message"_s, shown.message}, {u"explanation"_s, shown.explanation}});
        const QJsonObject result{
            {u"model"_s, texts.TextModel},
            {u"before"_s, texts.TextSrcSpack},
            {u"after"_s, texts.TextDestSpack},
            {u"modelMissing"_s, codePointOffsets(texts.TextModel, texts.CoulModSpack)},
            {u"afterAdded"_s, codePointOffsets(texts.TextDestSpack, texts.CoulDestSpack)},
            {u"messages"_s, messages},
        };
        writer.write(QJsonDocument(result).toJson(QJsonDocument::Indented));
    } else if (built) {
        writer.write(texts.TextDestSpack);
    } else {
        reportErrorTexts(texts, err);
    }
    if (!writer.finish(err))
        return ExitFailed;
    err.flush();
    return status;
}

} // namespace kv::cli
