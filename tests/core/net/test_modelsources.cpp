/*
 * Checks how a model's location is sorted into URL or file, and how the source made for it
 * delivers the text. awaitModel drives a ModelSource to its end and returns a ModelRead; a failed
 * fetch comes back as error text in place of the model, an unreadable file as empty text. The URL
 * sources borrow a ModelFetcher that outlives them, so the tests also check that it can serve the
 * next source after a success, a failure or a cancel.
 */
#include "core/net/modelfetch.h"
#include "core/net/modelsources.h"
#include "core/text/scenerytext.h"
#include "support/localhttpserver.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kv;
using kv::test::LocalHttpServer;

namespace {

TEST(ModelLocation, aUrlStartsWithHttpOrHttpsInAnyCase)
{
    const struct
    {
        QString text;
        bool url;
    } cases[] = {
        {u"http://127.0.0.1/m.ini"_s, true},
        {u"HTTPS://127.0.0.1/m.ini"_s, true},
        {u"hTtP://x"_s, true},
        {u"https://"_s, true},
        {u" http://127.0.0.1/"_s, false},
        {u"ftp://127.0.0.1/m.ini"_s, false},
        {u"/home/pilot/model.ini"_s, false},
        {u"http:/127.0.0.1"_s, false},
        {u"C:\\http\\model.ini"_s, false},
        {u"file:///etc/passwd"_s, false},
        {u""_s, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isHttpUrl(c.text), c.url) << c.text.toStdString();
        EXPECT_EQ(kindOfLocation(c.text), c.url ? ModelKind::Url : ModelKind::File)
            << c.text.toStdString();
    }
}

TEST(UrlModelSource, givesTheBodyAsTheModelAndAFailureAsItsErrorText)
{
    LocalHttpServer server;
    server.route(u"/model.ini"_s, {200, "I\n1000 version\nSCENERY\n"});
    ModelFetcher fetcher;
    // One fetcher serves one source after another.
    const auto fetched = [&](const QString& url) {
        // The source dies at the end of each call, while the fetcher lives on for the next one.
        const std::unique_ptr<ModelSource> source = makeModelSource(ModelKind::Url, url, fetcher);
        return awaitModel(*source);
    };
    const ModelRead good = fetched(server.url(u"/model.ini"_s));
    EXPECT_EQ(good.text, u"I\n1000 version\nSCENERY\n"_s);
    EXPECT_FALSE(good.stamp.isSet());

    const ModelRead refused =
        fetched(u"http://127.0.0.1:%1/m.ini"_s.arg(LocalHttpServer::closedPort()));
    // The 1 is QNetworkReply::ConnectionRefusedError, written straight after the marker and
    // followed by a blank.
    EXPECT_TRUE(refused.text.startsWith(u"### Error ###1 "_s)) << refused.text.toStdString();

    EXPECT_EQ(fetched(server.url(u"/model.ini"_s)).text, good.text);
}

TEST(UrlModelSource, aCancelledFetchSaysNothingAndAnotherSourceMayUseTheFetcher)
{
    LocalHttpServer server;
    server.route(u"/stall"_s, {200, {}, LocalHttpServer::Behaviour::Stall});
    server.route(u"/model.ini"_s, {200, "I\n1000 version\nSCENERY\n"});
    ModelFetcher fetcher;
    UrlModelSource stalled(server.url(u"/stall"_s), fetcher);
    int signals = 0;
    QObject::connect(&stalled, &ModelSource::finished, &stalled, [&] { ++signals; });
    QObject::connect(&stalled, &ModelSource::failed, &stalled, [&] { ++signals; });
    stalled.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() == 1; }, 5'000));
    stalled.cancel();
    EXPECT_FALSE(fetcher.isActive());

    UrlModelSource next(server.url(u"/model.ini"_s), fetcher);
    EXPECT_EQ(awaitModel(next).text, u"I\n1000 version\nSCENERY\n"_s);
    // Read only after the second fetch has run the event loop, so a late signal from the cancelled
    // source would have been counted.
    EXPECT_EQ(signals, 0);
}

TEST(MakeModelSource, aFileLocationIsReadAsAFile)
{
    ModelFetcher fetcher;
    const std::unique_ptr<ModelSource> source =
        makeModelSource(ModelKind::File, u"/nonexistent-folder/model.ini"_s, fetcher);
    ASSERT_NE(dynamic_cast<FileModelSource*>(source.get()), nullptr);
    EXPECT_EQ(awaitModel(*source).text, QString());
}

} // namespace
