/*
 * Checks that awaitModel() turns a source's answer into one ModelRead: a text with a set stamp
 * when the file was read, or an error or empty text with no stamp when it was not. Temporary files
 * drive the real file source, and a small fake drives the case where the answer arrives before
 * start() has returned.
 */
#include "core/files/modelsource.h"
#include "core/text/scenerytext.h"
#include "support/fixtures.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;

namespace {

TEST(FileModelSource, givesTheFileAsReadWithItsStampOnThisThread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"model.ini"_s);
    // The three leading bytes are a UTF-8 byte order mark. The expected text begins at the I, so
    // the mark must be dropped before the header is looked at.
    test::writeFile(path, "\xEF\xBB\xBFI\n1000 version\nSCENERY\n");
    FileModelSource source(path);
    const ModelRead read = awaitModel(source);
    EXPECT_EQ(read.text, u"I\n1000 version\nSCENERY\n"_s);
    ASSERT_TRUE(read.stamp.isSet());
    EXPECT_EQ(read.stamp.path, path);
}

TEST(FileModelSource, whatCannotBeReadGivesTheTextsTheRunChecks)
{
    QTemporaryDir dir;
    test::writeFile(dir.filePath(u"latin1.ini"_s), "I\n1000 version\nSCENERY\n\xE9t\xE9\n");
    const struct
    {
        QString path;
        QString text;
    } cases[] = {
        {dir.filePath(u"none.ini"_s), {}},
        {u"model.ini"_s, {}}, // a relative path text names nothing
        {dir.path(), {}},     // a folder
        {dir.filePath(u"latin1.ini"_s), NotUtf8Error},
    };
    for (const auto& c : cases) {
        FileModelSource source(c.path);
        const ModelRead read = awaitModel(source);
        EXPECT_EQ(read.text, c.text) << c.path.toStdString();
        EXPECT_FALSE(read.stamp.isSet()) << c.path.toStdString();
    }
}

TEST(FileModelSource, aCancelledReadSaysNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"model.ini"_s);
    test::writeFile(path, "I\n1000 version\nSCENERY\n");
    FileModelSource source(path);
    int signals = 0;
    // Both outcomes share one counter, so after cancel() neither may arrive, and after the restart
    // the first of either brings it to 1.
    QObject::connect(&source, &ModelSource::finished, &source, [&] { ++signals; });
    QObject::connect(&source, &ModelSource::failed, &source, [&] { ++signals; });
    source.start();
    source.cancel();
    QTest::qWait(100);
    EXPECT_EQ(signals, 0);

    source.start(); // and can start again
    EXPECT_TRUE(QTest::qWaitFor([&] { return signals == 1; }, 5'000));
}

// A source that answers at once, from inside start().
class ImmediateSource final : public ModelSource
{
public:
    // A waiter that connected after calling start(), or that waited without noting an answer
    // already given, would miss this signal.
    void start() override { Q_EMIT failed(7, u"refused"_s); }
    void cancel() override {}
};

TEST(AwaitModel, aFailureBecomesItsErrorTextEvenWhenItComesAtOnce)
{
    ImmediateSource source;
    const ModelRead read = awaitModel(source);
    EXPECT_EQ(read.text, fetchErrorText(7, u"refused"_s));
    EXPECT_FALSE(read.stamp.isSet());
}

} // namespace
