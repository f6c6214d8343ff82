/*
 * Writes indented JSON piece by piece, in Qt's layout, so that a large document need not be held
 * as a whole. Calls follow the document's structure: begin, then keys and values, then end. A
 * stack of open levels decides commas and indentation. Text collects in one buffer, which is
 * handed to the sink when it has grown large enough and again when the outermost level closes.
 */
#include "cli/jsonwriter.h"

#include <QIODevice>

namespace kv::cli {
namespace {

char hexDigit(uint value)
{
    // The mask lets callers just shift: for U+2028, the shifts by 12, 8, 4 and 0 give 2, 0, 2 and
    // 8.
    return "0123456789abcdef"[value & 0xf]; // Qt's escapes are lower case
}

} // namespace

JsonWriter::JsonWriter(Sink sink) : m_sink(std::move(sink))
{
    // The spare 1024 bytes leave room for what is added between two size checks, which come after
    // strings and closing brackets.
    m_buffer.reserve(BufferBytes + 1024);
}

// The sink holds a reference, so the device must outlive the writer.
JsonWriter::JsonWriter(QIODevice& device)
    : JsonWriter([&device](const QByteArray& bytes) { device.write(bytes); })
{
}

void JsonWriter::beginObject()
{
    begin('{', true);
}

void JsonWriter::endObject()
{
    end('}', true);
}

void JsonWriter::beginArray()
{
    begin('[', false);
}

void JsonWriter::endArray()
{
    end(']', false);
}

void JsonWriter::key(QStringView name)
{
    Q_ASSERT(!m_levels.isEmpty() && m_levels.last().object);
    Level& level = m_levels.last();
    // Keys must come in strictly rising UTF-16 order, so "Zeta" goes before "alpha" and a repeated
    // key fails. Only debug builds check this, hence lastKey is filled in those alone.
    Q_ASSERT(level.empty || level.lastKey < name);
#ifndef QT_NO_DEBUG
    level.lastKey = name.toString();
#endif
    if (!level.empty)
        m_buffer += ",\n";
    level.empty = false;
    indent(m_levels.size());
    m_buffer += '"';
    escaped(name);
    m_buffer += "\": ";
}

void JsonWriter::string(QStringView text)
{
    beforeValue();
    m_buffer += '"';
    escaped(text);
    m_buffer += '"';
    spill(false);
}

void JsonWriter::boolean(bool value)
{
    beforeValue();
    m_buffer += value ? "true" : "false";
}

void JsonWriter::strings(const QStringList& texts)
{
    beginArray();
    for (const QString& text : texts)
        string(text);
    endArray();
}

void JsonWriter::member(QStringView name, QStringView text)
{
    key(name);
    string(text);
}

void JsonWriter::member(QStringView name, bool value)
{
    key(name);
    boolean(value);
}

// An array's element starts on a line of its own; an object's value follows its key.
void JsonWriter::beforeValue()
{
    // An object's value was already separated by key, and a top-level value has no level to take a
    // comma or indentation from.
    if (m_levels.isEmpty() || m_levels.last().object)
        return;
    Level& level = m_levels.last();
    if (!level.empty)
        m_buffer += ",\n";
    level.empty = false;
    indent(m_levels.size());
}

void JsonWriter::begin(char bracket, bool object)
{
    // The parent's comma and indentation come first; if the new level were pushed earlier,
    // beforeValue would work on that one instead.
    beforeValue();
    m_buffer += bracket;
    m_buffer += '\n'; // even when empty, as Qt does
    m_levels.append({object, true, {}});
}

void JsonWriter::end(char bracket, bool object)
{
    Q_ASSERT(!m_levels.isEmpty() && m_levels.last().object == object);
    // The level is popped before the indentation, so the closing bracket lines up with the line
    // that opened it: an empty array one level deep gives "[", a new line, four spaces and "]".
    if (!m_levels.takeLast().empty)
        m_buffer += '\n';
    indent(m_levels.size());
    m_buffer += bracket;
    if (m_levels.isEmpty())
        m_buffer += '\n';
    // Closing the outermost level forces the rest out, however short; no later call would do it.
    spill(m_levels.isEmpty());
}

void JsonWriter::indent(qsizetype depth)
{
    m_buffer.append(4 * depth, ' ');
}

// As Qt escapes: the JSON escapes, other controls as \u00xx, a lone surrogate as \uxxxx, the rest
// as UTF-8; and, unlike Qt, DEL, the C1 controls and the line and paragraph separators as \uxxxx
// too, so that a name read from a pack or a log never reaches a terminal as a control.
void JsonWriter::escaped(QStringView text)
{
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    while (at != end) {
        const char16_t u = *at++;
        if (u == 0x7F || (u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029) {
            m_buffer += "\\u";
            m_buffer += hexDigit(u >> 12);
            m_buffer += hexDigit(u >> 8);
            m_buffer += hexDigit(u >> 4);
            m_buffer += hexDigit(u);
        } else if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\') {
                m_buffer += char(u);
                continue;
            }
            m_buffer += '\\';
            switch (u) {
            case u'"':
                m_buffer += '"';
                break;
            case u'\\':
                m_buffer += '\\';
                break;
            case u'\b':
                m_buffer += 'b';
                break;
            case u'\f':
                m_buffer += 'f';
                break;
            case u'\n':
                m_buffer += 'n';
                break;
            case u'\r':
                m_buffer += 'r';
                break;
            case u'\t':
                m_buffer += 't';
                break;
            default:
                m_buffer += "u00";
                m_buffer += hexDigit(u >> 4);
                m_buffer += hexDigit(u);
            }
        } else if (u < 0x800) {
            // Two bytes hold 5 and 6 bits: U+00E9 becomes C3 A9.
            m_buffer += char(0xc0 | (u >> 6));
            m_buffer += char(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            m_buffer += char(0xe0 | (u >> 12));
            m_buffer += char(0x80 | ((u >> 6) & 0x3f));
            m_buffer += char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && at != end && QChar::isLowSurrogate(*at)) {
            // The low half is consumed here too, so the loop does not meet it again as a lone
            // surrogate. D83D DE00 gives U+1F600 and the bytes F0 9F 98 80.
            const char32_t c = QChar::surrogateToUcs4(u, *at++);
            m_buffer += char(0xf0 | (c >> 18));
            m_buffer += char(0x80 | ((c >> 12) & 0x3f));
            m_buffer += char(0x80 | ((c >> 6) & 0x3f));
            m_buffer += char(0x80 | (c & 0x3f));
        } else {
            // A surrogate without its partner has no valid UTF-8 form, so it is kept as an escape.
            m_buffer += "\\u";
            m_buffer += hexDigit(u >> 12);
            m_buffer += hexDigit(u >> 8);
            m_buffer += hexDigit(u >> 4);
            m_buffer += hexDigit(u);
        }
    }
}

void JsonWriter::spill(bool always)
{
    if (m_buffer.isEmpty() || (!always && m_buffer.size() < BufferBytes))
        return;
    m_sink(m_buffer);
    m_buffer.resize(0); // keeps its capacity, unlike clear()
}

} // namespace kv::cli
