// Files and answers that are not what they should be: the program must neither crash nor hang,
// and must never turn them into something a save would write back.
#include "core/files/textread.h"
#include "core/net/modelfetch.h"
#include "core/reorder/run.h"
#include "core/text/localisation.h"
#include "support/fixtures.h"
#include "support/localhttpserver.h"
#include "support/recorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::en;
using kv::test::readFile;
using kv::test::spack;
using kv::test::writeFile;

namespace {

// Sends the bytes through a real file and gives back what LireFichier makes of it. The folder is
// deleted on return, so only the text outlives the call.
QString readBytes(const QByteArray& bytes)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"f.ini"_s), bytes);
    return LireFichier(GetFitemAbsPath(dir.filePath(u"f.ini"_s), false));
}

TEST(BadFiles, textThatIsNotUtf8IsUnreadableRatherThanReplaced)
{
    // The samples share this valid beginning, so a refusal is due to the bad sequence after it and
    // not to the first lines.
    const QByteArray header = "I\n1000 Version\nSCENERY\n";
    const QByteArray invalid[] = {
        header + "SCENERY_PACK Custom Scenery/Caf\xE9/\n", // Latin-1
        header + "\xC0\xAF",                               // overlong
        header + "\x80 stray continuation",
        header + "cut short \xE2\x82",     // truncated at the end
        header + "\xED\xA0\x80 surrogate", // an encoded surrogate
    };
    // QString treats a null and an empty text as equal, so this checks that no text came back, not
    // which of the two it was.
    for (const QByteArray& bytes : invalid)
        EXPECT_EQ(readBytes(bytes), QString()) << bytes.toHex().toStdString();
    // Valid UTF-8, control characters and NUL included, comes through unchanged.
    EXPECT_EQ(readBytes(header + "a\0b\x01\xE2\x82\xAC"_ba),
              QString::fromUtf8(header) + u"a\0b\x01\u20AC"_s);
}

TEST(BadFiles, aRunOnAFileThatIsNotUtf8SaysSoAndLeavesItAlone)
{
    const QByteArray header = "I\n1000 Version\nSCENERY\n";
    struct Case
    {
        const char* encoding;
        QByteArray bytes;
    };
    // 30 is the byte length of the 15 UTF-16 units in the literal. They lie in host order, which
    // matches the FF FE mark on a little-endian machine. The byte FF never occurs in UTF-8, so the
    // mark alone makes the file undecodable.
    const Case cases[] = {
        {"Latin-1", header + "SCENERY_PACK Custom Scenery/Caf\xE9/\n"},
        {"UTF-16 LE with its mark",
         "\xFF\xFE"
             + QByteArray::fromRawData(reinterpret_cast<const char*>(u"I\n1000 Version\n"), 30)},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        writeFile(dir.filePath(u"scenery_packs.ini"_s), c.bytes);
        writeFile(dir.filePath(u"model.ini"_s), c.bytes);
        SceneryTexts texts;
        // The model is given as proper text, so the error must come from the user's file.
        texts.TextModel = spack({en(u"Café"_s)});
        test::Recorder io;
        EXPECT_FALSE(RunChecksAndReorder(texts, dir.filePath(u"scenery_packs.ini"_s), io));
        EXPECT_EQ(texts.TextSrcSpack, u"### Error ###  not UTF-8 text"_s) << c.encoding;
        EXPECT_EQ(texts.TextDestSpack, u"### Error ###"_s);
        // The bytes must be exactly the same afterwards: saving a text with replaced characters
        // would lose names that could not be decoded.
        EXPECT_EQ(readFile(dir.filePath(u"scenery_packs.ini"_s)), c.bytes);
        // The same for a model file.
        EXPECT_EQ(readModelFile(dir.filePath(u"model.ini"_s)), NotUtf8Error) << c.encoding;
    }
    // Missing and empty files keep their own error.
    QTemporaryDir dir;
    writeFile(dir.filePath(u"empty.ini"_s), "");
    // Both names lead to the same "empty" error, so a missing file cannot be told from an empty
    // one by this text.
    for (const QString& name : {u"empty.ini"_s, u"missing.ini"_s}) {
        SceneryTexts texts;
        texts.TextModel = spack({en(u"A"_s)});
        test::Recorder io;
        EXPECT_FALSE(RunChecksAndReorder(texts, dir.filePath(name), io));
        EXPECT_EQ(texts.TextSrcSpack, u"### Error ###  empty"_s) << name.toStdString();
    }
}

TEST(BadFiles, binaryGarbageEndsInAnErrorText)
{
    // With a fixed seed the 65536 bytes are the same on each run, and that much random data
    // contains sequences that are not UTF-8.
    std::mt19937 random(42);
    QByteArray garbage(64 * 1024, '\0');
    for (char& c : garbage)
        c = char(random() & 0xFF);
    QTemporaryDir dir;
    writeFile(dir.filePath(u"Custom Scenery/scenery_packs.ini"_s), garbage);
    writeFile(dir.filePath(u"model.ini"_s), garbage);
    SceneryTexts texts;
    texts.TextModel = readModelFile(dir.filePath(u"model.ini"_s));
    test::Recorder io;
    EXPECT_FALSE(
        RunChecksAndReorder(texts, dir.filePath(u"Custom Scenery/scenery_packs.ini"_s), io));
    EXPECT_TRUE(texts.TextModel.startsWith(u"### Error ###"_s));
    EXPECT_TRUE(texts.TextSrcSpack.startsWith(u"### Error ###"_s));

    // Valid UTF-8 that is no scenery-pack text: shown under the expected header.
    writeFile(dir.filePath(u"model.ini"_s), QByteArray(1000, '\x07'));
    // Byte 7 is a valid one-byte character, so decoding succeeds and it is the check on how the
    // content begins that turns the text down.
    texts.TextModel = readModelFile(dir.filePath(u"model.ini"_s));
    EXPECT_FALSE(
        RunChecksAndReorder(texts, dir.filePath(u"Custom Scenery/scenery_packs.ini"_s), io));
    EXPECT_TRUE(texts.TextModel.startsWith(u"### Error ###  Content should begin with :"_s));
}

TEST(BadFiles, hugeFilesAndHugeLinesAreReorderedQuickly)
{
    QTemporaryDir dir;
    // About 50 MB: a million entries, the model in the opposite order.
    QStringList entries;
    entries.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        entries << u"SCENERY_PACK Custom Scenery/Tile %1 ortho photo scenery/"_s.arg(i);
    QString user = spack(entries) + u'\n';
    // The user's file runs from tile 0 to 999999 and the model from 999999 down to 0, so the order
    // of each pair of tiles has to change.
    std::reverse(entries.begin(), entries.end());
    // And a line of a megabyte.
    const QString longName = QString(1024 * 1024, u'x');
    // The long entry is the eleventh in the model but the last in the user's file, so it has to
    // move past almost all the others.
    entries.insert(10, en(longName));
    user += en(longName) + u'\n';
    writeFile(dir.filePath(u"Custom Scenery/scenery_packs.ini"_s), user.toUtf8());
    EXPECT_GT(QFileInfo(dir.filePath(u"Custom Scenery/scenery_packs.ini"_s)).size(), 50'000'000);

    SceneryTexts texts;
    texts.TextModel = spack(entries);
    test::Recorder io;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(
        RunChecksAndReorder(texts, dir.filePath(u"Custom Scenery/scenery_packs.ini"_s), io));
    // Finding each of a million entries by scanning the others would take up to about a million
    // times a million comparisons, far too many for this limit of 30 seconds.
    EXPECT_LT(clock.elapsed(), 30'000);
    EXPECT_TRUE(texts.TextDestSpack.startsWith(spack({entries.at(0), entries.at(1)})));
    // The result is the model's length and one character more; a lost or doubled entry would
    // change that.
    EXPECT_EQ(texts.TextDestSpack.size(), texts.TextModel.size() + 1);
    EXPECT_TRUE(texts.CoulDestSpack.isEmpty());
    // The folder holds none of these sub-folders: reported, not stuck on.
    ASSERT_EQ(io.dialogs().size(), 1);
    // A million missing folders lead to one dialog, not to one for each entry.
    EXPECT_TRUE(io.messages().constFirst().startsWith(Localisation::Txt_ScenDsScenIniPasDsDoss()));
}

TEST(BadAnswers, aModelThatIsNotUtf8IsAFetchError)
{
    test::LocalHttpServer server;
    // The status is 200, so the request itself succeeds and the error has to come from the
    // content.
    server.route(u"/latin1.ini"_s, {200, "I\n1000 version\nSCENERY\nCaf\xE9\n"});
    ModelFetcher fetcher;
    int number = 0;
    QString message;
    // Qt cuts the connection when this object is destroyed. Declared after number and message, it
    // is destroyed before them, so the lambda cannot run with references to variables that are
    // gone.
    QObject context;
    QObject::connect(&fetcher, &ModelFetcher::error, &context, [&](int n, const QString& m) {
        number = n;
        message = m;
    });
    fetcher.get(server.url(u"/latin1.ini"_s));
    // 0 means that no error has arrived yet. UnknownContentError is not 0, so the wait ends at the
    // signal, or fails after 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return number != 0; }, 10'000));
    EXPECT_EQ(number, QNetworkReply::UnknownContentError);
    EXPECT_FALSE(message.isEmpty());
}

} // namespace
