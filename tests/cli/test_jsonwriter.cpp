#include "cli/jsonwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;
using kv::cli::JsonWriter;

namespace {

// Writes `value` through the writer, each object's keys in ascending QString order: what the
// command does with its fixed keys, checked here against the order QJsonObject keeps.
void write(JsonWriter& json, const QJsonValue& value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        std::sort(keys.begin(), keys.end());
        json.beginObject();
        for (const QString& key : keys) {
            json.key(key);
            write(json, object.value(key));
        }
        json.endObject();
    } else if (value.isArray()) {
        json.beginArray();
        for (const QJsonValue& element : value.toArray())
            write(json, element);
        json.endArray();
    } else if (value.isBool()) {
        json.boolean(value.toBool());
    } else {
        ASSERT_TRUE(value.isString()) << "the writer knows no other type";
        json.string(value.toString());
    }
}

struct Written
{
    QByteArray bytes;
    int pieces = 0;
};

Written streamed(const QJsonDocument& document)
{
    Written written;
    JsonWriter json([&](const QByteArray& piece) {
        written.bytes += piece;
        ++written.pieces;
    });
    write(json, document.isObject() ? QJsonValue(document.object()) : document.array());
    return written;
}

// Qt's text with DEL, the C1 controls and the line and paragraph separators written as \u escapes,
// as the writer writes them (Qt leaves them raw): what a terminal shows as it is.
QByteArray withControlsEscaped(QByteArray json)
{
    json.replace("\x7f", "\\u007f");
    for (int c = 0x80; c <= 0x9f; ++c) {
        const char raw[] = {char(0xc2), char(c), 0};
        json.replace(raw, "\\u00" + QByteArray::number(c, 16));
    }
    json.replace("\xe2\x80\xa8", "\\u2028");
    json.replace("\xe2\x80\xa9", "\\u2029");
    return json;
}

void expectAsQt(const char* name, const QJsonDocument& document)
{
    SCOPED_TRACE(name);
    const QByteArray qt = withControlsEscaped(document.toJson(QJsonDocument::Indented));
    const Written written = streamed(document);
    EXPECT_EQ(written.bytes, qt);
    QJsonParseError error{};
    EXPECT_EQ(QJsonDocument::fromJson(written.bytes, &error), document)
        << error.errorString().toStdString();
}

// Every C0 control, DEL, the C1 range's edges and U+0085, the line and paragraph separators, the
// byte order mark, the last BMP character, a pair (emoji), and the UTF-8 lengths' edges.
QString trickyCharacters()
{
    QString text;
    for (char16_t c = 0; c < 0x20; ++c)
        text += QChar(c);
    text += u"\"\\/'\x7f\x80\x85\x9f\xa0\xff\u07ff\u0800\u2028\u2029\ufeff\uffff\u00e9t\u00e9"_s;
    text += u"\U0001F6E9\U0010FFFF"_s;
    return text;
}

TEST(JsonWriter, writesWhatQJsonDocumentWritesForTheSameTree)
{
    const QString tricky = trickyCharacters();
    const struct
    {
        const char* name;
        QJsonDocument document;
    } cases[] = {
        {"an empty object", QJsonDocument(QJsonObject())},
        {"an empty array", QJsonDocument(QJsonArray())},
        {"empty containers at each depth",
         QJsonDocument(QJsonObject{
             {u"a"_s, QJsonArray()},
             {u"o"_s, QJsonObject()},
             {u"n"_s,
              QJsonArray{QJsonArray(), QJsonObject(),
                         QJsonObject{{u"deeper"_s, QJsonArray{QJsonObject{{u"e"_s, QJsonArray()},
                                                                          {u"f"_s, QJsonObject()}}}}}}}})},
        {"arrays of arrays", QJsonDocument(QJsonArray{QJsonArray{QJsonArray{u"x"_s, true}}, false})},
        {"keys Qt sorts", QJsonDocument(QJsonObject{{u"b"_s, true},
                                                    {u"a_b"_s, false},
                                                    {u"ab"_s, u"1"_s},
                                                    {u"a"_s, u"2"_s},
                                                    {u"B"_s, u"3"_s},
                                                    {u"_"_s, u"4"_s},
                                                    {u"9"_s, u"5"_s},
                                                    {u"found_statically"_s, true},
                                                    {u"on_disk"_s, QString()}})},
        {"strings with every kind of escape",
         QJsonDocument(QJsonObject{{u"s"_s, tricky},
                                   {u"list"_s, QJsonArray{tricky, QString(), u""_s, u" "_s}},
                                   {tricky, u"as a key"_s}})},
        {"each tricky character between letters", [&] {
             QJsonArray each;
             for (const QChar c : tricky) {
                 if (!c.isSurrogate())
                     each.append(u"x"_s + c + u'y');
             }
             return QJsonDocument(each);
         }()},
    };
    for (const auto& c : cases)
        expectAsQt(c.name, c.document);
}

// Qt writes a surrogate outside a pair as \uxxxx, and reads it back.
TEST(JsonWriter, writesALoneSurrogateAsQtDoes)
{
    const QChar high(char16_t(0xd83d));
    const QChar low(char16_t(0xdee9));
    const struct
    {
        const char* name;
        QString text;
    } cases[] = {
        {"a high one", QString(high)},
        {"a low one", QString(low)},
        {"a low one before a high one", QString(low) + high},
        {"a high one before a letter", QString(high) + u'x'},
        {"two high ones, then a low one", u"a"_s + high + high + low + u'b'},
    };
    for (const auto& c : cases)
        expectAsQt(c.name, QJsonDocument(QJsonArray{c.text, QJsonObject{{c.text, c.text}}}));
}

// A document larger than the writer's buffer reaches the sink in pieces, none of them lost.
TEST(JsonWriter, handsALargeDocumentOnInPieces)
{
    QJsonArray packs;
    for (int i = 0; i < 5'000; ++i)
        packs.append(
            QJsonObject{{u"findings"_s, QJsonArray{u"pack \u00e9 "_s + QString::number(i)}},
                        {u"line"_s, u"SCENERY_PACK Custom Scenery/"_s + QString::number(i)}});
    const QJsonDocument document(QJsonObject{{u"packs"_s, packs}});
    const Written written = streamed(document);
    EXPECT_EQ(written.bytes, document.toJson(QJsonDocument::Indented));
    EXPECT_GT(written.pieces, written.bytes.size() / JsonWriter::BufferBytes / 2);
    EXPECT_LT(written.pieces, written.bytes.size() / JsonWriter::BufferBytes + 2);
}

} // namespace
