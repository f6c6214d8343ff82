#include "packbuilder.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

namespace kv::test {
QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

namespace {

QByteArray table(const QList<QByteArray>& strings)
{
    QByteArray bytes;
    for (const QByteArray& s : strings)
        bytes += s + '\0';
    return bytes;
}

} // namespace

QByteArray atom(const char (&id)[5], const QByteArray& payload)
{
    const quint32 value = quint32(quint8(id[0])) << 24 | quint32(quint8(id[1])) << 16
                          | quint32(quint8(id[2])) << 8 | quint32(quint8(id[3]));
    return le32(value) + le32(quint32(8 + payload.size())) + payload;
}

QByteArray dsfBytes(const DsfContent& content, const QByteArray& geometry)
{
    QList<QByteArray> props = {"sim/west", "2", "sim/south", "48",
                               "sim/east", "3", "sim/north", "49"};
    if (content.overlay)
        props << "sim/overlay"
              << "1";
    props << "sim/creation_agent"
          << "kestrolvandium tests";
    QList<QByteArray> terrains;
    for (const QString& t : content.terrains)
        terrains << t.toUtf8();
    QByteArray dsf = "XPLNEDSF" + le32(1);
    dsf += atom("HEAD", atom("PROP", table(props)));
    dsf += atom("DEFN", atom("TERT", table(terrains)) + atom("OBJT", {}) + atom("POLY", {})
                            + atom("NETW", {}));
    dsf += atom("GEOD", geometry.isEmpty() ? QByteArray(content.padding, '\x5A') : geometry);
    dsf += atom("CMDS", {});
    dsf += QByteArray(16, '\x11'); // where the MD5 goes
    return dsf;
}

bool writeSevenZip(const QString& path, const QList<std::pair<QString, QByteArray>>& files,
                   int level)
{
    archive* writer = archive_write_new();
    bool ok =
        archive_write_set_format_7zip(writer) == ARCHIVE_OK
        && (level == 0
            || archive_write_set_format_option(writer, "7zip", "compression-level",
                                               QByteArray::number(level).constData())
                   == ARCHIVE_OK)
        && archive_write_open_filename(writer, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (qsizetype i = 0; ok && i < files.size(); ++i) {
        const auto& [name, content] = files.at(i);
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.toUtf8().constData());
        archive_entry_set_size(entry, content.size());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        ok = archive_write_header(writer, entry) == ARCHIVE_OK
             && archive_write_data(writer, content.constData(), size_t(content.size()))
                    == content.size();
        archive_entry_free(entry);
    }
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

QByteArray aptDat(const QList<std::pair<QByteArray, std::pair<double, double>>>& airports)
{
    QByteArray text = "I\n1200 Version - data cycle 2024.01\n\n";
    for (const auto& [id, place] : airports) {
        text += "1      433 1 0 " + id + " Test airport " + id + "\n";
        text += "1302 icao_code " + id + "\n";
        text += "1302 datum_lat " + QByteArray::number(place.first, 'f', 6) + "\n";
        text += "1302 datum_lon " + QByteArray::number(place.second, 'f', 6) + "\n";
    }
    text += "99\n";
    return text;
}

} // namespace kv::test
