/*
 * Runs ModelFetcher against a local HTTP server whose routes can answer normally, stall, break off
 * or never end. Most tests go through fetch(), which starts a request, runs the event loop until
 * the fetcher emits contentReceived or error, and hands back what came as an Outcome. An HTTP
 * error status still counts as content, whereas a broken transfer, a time-out, a body over the cap
 * or one that is not UTF-8 has to arrive as an error. Tests that need to act during a request, or
 * to see that no signal comes, connect to the fetcher themselves.
 */
#include "core/net/modelfetch.h"
#include "support/fixtures.h"
#include "support/localhttpserver.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kv::ModelFetcher;
using kv::test::LocalHttpServer;

namespace {

// What one fetch reported. status and body are filled only by contentReceived, errorNumber and
// errorMessage only by error. If neither signal came, content is false and errorNumber is 0, so a
// false content alone does not prove that an error was reported.
struct Outcome
{
    bool content = false;
    int status = 0;
    QString body;
    int errorNumber = 0;
    QString errorMessage;
};

Outcome fetch(ModelFetcher& fetcher, const QString& url)
{
    Outcome outcome;
    bool done = false;
    // Owns both connections. It is declared after outcome and done and so destroyed before them,
    // which cuts the lambdas off from these locals and lets the same fetcher be used for another
    // call.
    QObject context;
    QObject::connect(&fetcher, &ModelFetcher::contentReceived, &context,
                     [&](const QString&, int status, const QString& body) {
                         outcome = {true, status, body, 0, {}};
                         done = true;
                     });
    QObject::connect(&fetcher, &ModelFetcher::error, &context,
                     [&](int number, const QString& message) {
                         outcome = {false, 0, {}, number, message};
                         done = true;
                     });
    fetcher.get(url);
    // The wait must outlast the fetcher's own ten-second time-out, or theRealTimeOutIsTenSeconds
    // would give up before the error arrives. EXPECT is used because a fatal assertion cannot
    // return from a function that yields a value.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20'000)) << url.toStdString();
    return outcome;
}

TEST(ModelFetcher, aGoodBodyIsTheModelTakenAsUtf8)
{
    LocalHttpServer server;
    server.route(u"/model.ini"_s,
                 {200, "I\n1000 version\nSCENERY\nSCENERY_PACK Custom Scenery/Été/\n"});
    ModelFetcher fetcher;
    const Outcome outcome = fetch(fetcher, server.url(u"/model.ini"_s));
    EXPECT_TRUE(outcome.content);
    EXPECT_EQ(outcome.status, 200);
    EXPECT_EQ(outcome.body, u"I\n1000 version\nSCENERY\nSCENERY_PACK Custom Scenery/Été/\n"_s);
}

TEST(ModelFetcher, aNotFoundPageIsStillContent)
{
    LocalHttpServer server;
    server.route(u"/missing.ini"_s, {404, "<html><body>Not Found</body></html>"});
    ModelFetcher fetcher;
    const Outcome outcome = fetch(fetcher, server.url(u"/missing.ini"_s));
    EXPECT_TRUE(outcome.content);
    EXPECT_EQ(outcome.status, 404);
    EXPECT_EQ(outcome.body, u"<html><body>Not Found</body></html>"_s);
}

TEST(ModelFetcher, aRefusedConnectionIsAnErrorWithNumberAndMessage)
{
    ModelFetcher fetcher;
    const Outcome outcome =
        fetch(fetcher, u"http://127.0.0.1:%1/m.ini"_s.arg(LocalHttpServer::closedPort()));
    EXPECT_FALSE(outcome.content);
    EXPECT_EQ(outcome.errorNumber, QNetworkReply::ConnectionRefusedError);
    EXPECT_FALSE(outcome.errorMessage.isEmpty());
}

TEST(ModelFetcher, aConnectionCutInTheBodyIsAnError)
{
    LocalHttpServer server;
    // The status is already 200 when the connection breaks, so a good status must not be enough to
    // pass a partial body on as the model.
    server.route(u"/cut.ini"_s,
                 {200, QByteArray(200'000, 'x'), LocalHttpServer::Behaviour::ResetBody});
    ModelFetcher fetcher;
    const Outcome outcome = fetch(fetcher, server.url(u"/cut.ini"_s));
    EXPECT_FALSE(outcome.content);
    EXPECT_NE(outcome.errorNumber, 0);
}

TEST(ModelFetcher, aStalledServerTimesOut)
{
    LocalHttpServer server;
    server.route(u"/stall"_s, {200, {}, LocalHttpServer::Behaviour::Stall});
    ModelFetcher fetcher;
    fetcher.setTimeout(300ms);
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = fetch(fetcher, server.url(u"/stall"_s));
    EXPECT_FALSE(outcome.content);
    EXPECT_EQ(outcome.errorNumber, QNetworkReply::TimeoutError);
    // The lower bound shows that the fetcher did wait, with 50 ms of slack for the timer; the
    // upper one shows that the 300 ms set above ended the request and not the ten-second default.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 5'000);
}

TEST(ModelFetcher, aBodyOverTheCapIsAnError)
{
    LocalHttpServer server;
    server.route(u"/big"_s, {200, QByteArray(300'000, 'x')});
    ModelFetcher fetcher;
    fetcher.setMaxBodyBytes(100'000);
    const Outcome outcome = fetch(fetcher, server.url(u"/big"_s));
    EXPECT_FALSE(outcome.content);
    EXPECT_EQ(outcome.errorNumber, QNetworkReply::UnknownContentError);
}

// Neither answer ever ends, so a size check made once the body is complete would never run; the
// fetcher has to count while data arrives. The server may have sent more than the 4 MiB cap when
// it is stopped, but less than 12 MiB.
TEST(ModelFetcher, anEndlessBodyIsCutAtTheCapAsItArrives)
{
    for (const auto behaviour :
         {LocalHttpServer::Behaviour::Endless, LocalHttpServer::Behaviour::EndlessChunked}) {
        LocalHttpServer server;
        server.route(u"/endless"_s, {200, {}, behaviour});
        ModelFetcher fetcher;
        fetcher.setMaxBodyBytes(4 * 1024 * 1024);
        const Outcome outcome = fetch(fetcher, server.url(u"/endless"_s));
        EXPECT_FALSE(outcome.content);
        EXPECT_EQ(outcome.errorNumber, QNetworkReply::UnknownContentError);
        EXPECT_GT(server.bytesSent(), 4 * 1024 * 1024);
        // Stopped near the cap: what Qt may buffer ahead is bounded.
        EXPECT_LT(server.bytesSent(), 12 * 1024 * 1024);
    }
}

TEST(ModelFetcher, theBodyIsAskedForUncompressedAndACutCompressedOneIsNoModel)
{
    LocalHttpServer server;
    server.route(u"/model"_s, {200, kv::test::spack({kv::test::en(u"A"_s)}).toUtf8()});
    ModelFetcher fetcher;
    EXPECT_TRUE(fetch(fetcher, server.url(u"/model"_s)).content);
    // Header names have no fixed case, hence toLower(). The closing \r\n pins identity as the
    // whole value, with no other encoding offered after it.
    EXPECT_TRUE(server.lastRequest().toLower().contains("accept-encoding: identity\r\n"))
        << server.lastRequest().toStdString();

    // A server that compresses anyway, and cuts its answer short.
    QByteArray text = "I\n1000 Version\nSCENERY\n\n";
    for (int i = 0; i < 2000; ++i)
        text += "SCENERY_PACK Custom Scenery/Pack " + QByteArray::number(i) + "/\n";
    const QByteArray zlib = qCompress(text);
    // qCompress puts a 4-byte length before a zlib stream, which has a 2-byte header and a 4-byte
    // checksum. Skipping 6 bytes and taking size - 10 leaves the bare deflate data, which then
    // gets a 10-byte gzip header in front and 8 bytes in the place of the gzip trailer.
    const QByteArray gzip = QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10)
                            + zlib.mid(6, zlib.size() - 10) + QByteArray(8, '\0');
    server.route(u"/gzip"_s, {200, gzip.toBase64(), LocalHttpServer::Behaviour::CutGzip});
    const Outcome outcome = fetch(fetcher, server.url(u"/gzip"_s));
    EXPECT_FALSE(outcome.content) << outcome.body.left(80).toStdString();
}

TEST(ModelFetcher, aSelfSignedCertificateIsRefused)
{
    LocalHttpServer server(QString::fromUtf8(KV_TEST_DATA "/selfsigned.crt"),
                           QString::fromUtf8(KV_TEST_DATA "/selfsigned.key"));
    // The route would answer 200, so a fetch that carried on past the certificate would show up as
    // content.
    server.route(u"/model.ini"_s, {200, "I\n1000 version\nSCENERY\n"});
    ModelFetcher fetcher;
    const Outcome outcome = fetch(fetcher, server.url(u"/model.ini"_s));
    EXPECT_FALSE(outcome.content);
    EXPECT_EQ(outcome.errorNumber, QNetworkReply::SslHandshakeFailedError);
    EXPECT_EQ(server.requestCount(), 0); // nothing was asked over the untrusted connection
}

TEST(ModelFetcher, theRealTimeOutIsTenSeconds)
{
    LocalHttpServer server;
    server.route(u"/stall"_s, {200, {}, LocalHttpServer::Behaviour::Stall});
    ModelFetcher fetcher;
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = fetch(fetcher, server.url(u"/stall"_s));
    // No setTimeout call was made, so this measures the default and the test really takes about
    // ten seconds.
    EXPECT_EQ(outcome.errorNumber, QNetworkReply::TimeoutError);
    EXPECT_GE(clock.elapsed(), 9'900);
    EXPECT_LT(clock.elapsed(), 15'000);
}

TEST(ModelFetcher, aDisconnectedFetchReportsNothing)
{
    LocalHttpServer server;
    server.route(u"/stall"_s, {200, {}, LocalHttpServer::Behaviour::Stall});
    ModelFetcher fetcher;
    QSignalSpy contents(&fetcher, &ModelFetcher::contentReceived);
    QSignalSpy errors(&fetcher, &ModelFetcher::error);
    fetcher.get(server.url(u"/stall"_s));
    // Waits until the server holds the request, so that disconnectFetch() meets one in flight and
    // not one still being set up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() == 1; }, 5'000));
    EXPECT_TRUE(fetcher.isActive());
    fetcher.disconnectFetch();
    EXPECT_FALSE(fetcher.isActive());
    // Keeps the event loop running so that a late signal would be delivered and counted. The
    // counts are read before the next fetch, whose contentReceived the spy would also record.
    QTest::qWait(200);
    EXPECT_EQ(contents.count(), 0);
    EXPECT_EQ(errors.count(), 0);

    // The same fetcher serves the next request.
    server.route(u"/ok"_s, {200, "I"});
    EXPECT_EQ(fetch(fetcher, server.url(u"/ok"_s)).body, u"I"_s);
}

TEST(BadAnswers, aModelThatIsNotUtf8IsAFetchError)
{
    LocalHttpServer server;
    // In UTF-8 the byte E9 opens a three-byte sequence, and the newline after it cannot continue
    // one, so the body is invalid.
    server.route(u"/latin1.ini"_s, {200, "I\n1000 version\nSCENERY\nCaf\xE9\n"});
    ModelFetcher fetcher;
    int number = 0;
    QString message;
    QObject context;
    QObject::connect(&fetcher, &ModelFetcher::error, &context, [&](int n, const QString& m) {
        number = n;
        message = m;
    });
    fetcher.get(server.url(u"/latin1.ini"_s));
    // Only error is connected: if the body were passed on as content, number would stay 0 and this
    // wait would fail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return number != 0; }, 10'000));
    EXPECT_EQ(number, QNetworkReply::UnknownContentError);
    EXPECT_FALSE(message.isEmpty());
}

} // namespace
