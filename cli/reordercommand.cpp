#include "reordercommand.h"

#include "cliio.h"
#include "core/modelfetch.h"
#include "core/run.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kv::cli {
namespace {

// A path typed on the command line, taken from the current folder and written in the platform's
// path text.
QString absolutePathText(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

QString fetchModel(const QString& url)
{
    // Kept for the life of the process: deleting the network manager right after an abort can
    // wait seconds for its thread, and the command ends soon after anyway.
    static ModelFetcher* const kept = new ModelFetcher;
    ModelFetcher& fetcher = *kept;
    QEventLoop loop;
    QString model;
    QObject::connect(&fetcher, &ModelFetcher::contentReceived, &loop,
                     [&](const QString&, int, const QString& content) {
                         model = content;
                         loop.quit();
                     });
    QObject::connect(&fetcher, &ModelFetcher::error, &loop,
                     [&](int number, const QString& message) {
                         model = fetchErrorText(number, message);
                         loop.quit();
                     });
    fetcher.get(url);
    loop.exec();
    return model;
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

ParsedArgs parseArguments(const QStringList& args)
{
    ParsedArgs parsed;
    if (args.contains(u"--help"_s) || args.contains(u"-h"_s)) {
        parsed.kind = ParsedArgs::Kind::Help;
        return parsed;
    }
    if (args.isEmpty() || args.constFirst() != u"reorder") {
        parsed.error = args.isEmpty() ? u"Commande manquante."_s
                                      : u"Commande inconnue : « %1 »."_s.arg(args.constFirst());
        return parsed;
    }
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == u"--json") {
            parsed.options.json = true;
        } else if (arg == u"--model" || arg == u"--ini") {
            if (i + 1 >= args.size()) {
                parsed.error = u"L'option %1 attend une valeur."_s.arg(arg);
                return parsed;
            }
            (arg == u"--model" ? parsed.options.model : parsed.options.ini) = args.at(++i);
        } else {
            parsed.error = u"Option inconnue : « %1 »."_s.arg(arg);
            return parsed;
        }
    }
    if (parsed.options.model.isEmpty() || parsed.options.ini.isEmpty()) {
        parsed.error = u"Les options --model et --ini sont obligatoires."_s;
        return parsed;
    }
    parsed.kind = ParsedArgs::Kind::Reorder;
    return parsed;
}

QString helpText()
{
    return uR"(Usage : kestrolvandium-cli reorder --model <fichier ou URL http(s)> --ini <scenery_packs.ini> [--json]

Réordonne un fichier scenery_packs.ini d'X-Plane d'après un modèle, comme un clic
sur « Générer » dans Kestrolvandium, sans fenêtre et sans rien écrire sur le disque.

  --model   le modèle : un chemin de fichier ou une adresse http:// ou https://
  --ini     le fichier scenery_packs.ini à réordonner (son dossier est comparé
            aux sous-dossiers de « Custom Scenery »)
  --json    écrit un objet JSON : model, before, after, modelMissing, afterAdded
            (positions de début de ligne, en points de code) et messages
  --help    affiche cette aide

Sans --json, le texte réordonné est écrit tel quel sur la sortie standard, et le
texte de chaque message (toujours répondu par « Ok ») sur la sortie d'erreur.
Les chemins relatifs partent du dossier courant.

Code de sortie :
  0   résultat construit, aucun message
  1   résultat construit, avec des messages
  2   échec : un texte d'erreur remplace le modèle, le fichier ou le résultat, ou le
      résultat n'a pas pu être écrit en entier sur la sortie standard
  64  arguments incorrects
)"_s;
}

int runReorder(const ReorderOptions& options, QIODevice& out, QTextStream& err)
{
    CliIO io(err);
    SceneryTexts texts;
    InitVars(texts, true, true);
    if (isHttpUrl(options.model))
        texts.TextModel = fetchModel(options.model);
    else
        texts.TextModel = readModelFile(absolutePathText(options.model));

    const bool built = RunChecksAndReorder(texts, absolutePathText(options.ini), io);
    const int status = !built ? ExitFailed : io.shown().isEmpty() ? ExitClean : ExitWithDialogs;

    // Every write is checked, and the final flush: a cut result must never look like a result
    // (a script could move it over the user's file).
    bool written = true;
    const auto write = [&](const QByteArray& bytes) {
        written = written && out.write(bytes) == bytes.size();
    };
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
        write(QJsonDocument(result).toJson(QJsonDocument::Indented));
    } else if (built) {
        // In slices, so that the whole result is never held twice.
        constexpr qsizetype Slice = 1 << 16;
        const QStringView dest(texts.TextDestSpack);
        qsizetype at = 0;
        while (written && at < dest.size()) {
            qsizetype size = std::min(Slice, dest.size() - at);
            if (at + size < dest.size() && dest.at(at + size - 1).isHighSurrogate())
                --size; // a surrogate pair stays whole
            write(dest.sliced(at, size).toUtf8());
            at += size;
        }
    } else {
        for (const QString* text : {&texts.TextModel, &texts.TextSrcSpack}) {
            if (isErrorText(*text))
                err << *text << '\n' << '\n';
        }
    }
    if (auto* file = qobject_cast<QFileDevice*>(&out))
        written = file->flush() && written;
    if (!written) {
        err << u"Écriture impossible sur la sortie standard : "_s << out.errorString() << '\n';
        err.flush();
        return ExitFailed;
    }
    err.flush();
    return status;
}

} // namespace kv::cli
