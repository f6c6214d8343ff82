#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class QIODevice;

namespace kv::cli {

// Writes JSON while it is made, byte for byte as QJsonDocument::toJson(QJsonDocument::Indented)
// lays out the same tree (but for DEL, the C1 controls and U+2028/U+2029, written as \u escapes),
// so that a large document is never held whole. QJsonObject sorts its
// keys: an object's members must be given in that order (ascending QString order).
class JsonWriter
{
public:
    // Receives the text in pieces of about BufferBytes, the last when the document closes.
    using Sink = std::function<void(const QByteArray&)>;
    static constexpr qsizetype BufferBytes = 1 << 16;

    explicit JsonWriter(Sink sink);
    explicit JsonWriter(QIODevice& device);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next value, in an object.
    void key(QStringView name);
    void string(QStringView text);
    void boolean(bool value);
    void strings(const QStringList& texts);

    void member(QStringView name, QStringView text);
    void member(QStringView name, bool value);
    // A char string would silently become a bool.
    void member(QStringView name, const char* text) = delete;

private:
    void beforeValue();
    void begin(char bracket, bool object);
    void end(char bracket, bool object);
    void indent(qsizetype depth);
    void escaped(QStringView text);
    void spill(bool always);

    struct Level
    {
        bool object = false;
        bool empty = true;
        QString lastKey; // to catch members out of Qt's order
    };
    Sink m_sink;
    QByteArray m_buffer;
    QList<Level> m_levels;
};

} // namespace kv::cli
