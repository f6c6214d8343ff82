#include "preview.h"

#include "core/text/localisation.h"
#include "core/text/textpieces.h"
#include "scan/formats/dsf.h"
#include "scan/packinstall/archivelisting.h"
#include "scan/packinstall/unpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

namespace kv {

namespace {

using namespace Qt::StringLiterals;

QString underRoot(const QString& path, const QString& root)
{
    if (root.isEmpty())
        return path;
    if (path == root)
        return QString();
    return path.startsWith(root + u'/') ? path.mid(root.size() + 1) : u"\x01"_s;
}

// Where a member the scan reads is copied. Of a raw DSF only the start is kept, up to the end of
// HEAD and DEFN, which is all the scan reads of it; the file keeps its size, the rest a hole. A
// 7-Zip DSF is kept whole: its directory is at its end.
class PreviewFile
{
public:
    PreviewFile(const QString& path, qint64 size, bool dsf) : m_out(path), m_size(size), m_dsf(dsf)
    {
    }
    bool open() { return m_out.open(QIODevice::WriteOnly | QIODevice::NewOnly); }

    // False once it has what the scan reads, or cannot write.
    bool take(QByteArrayView bytes)
    {
        if (!m_dsf)
            return write(bytes);
        m_start.append(bytes);
        // Not a raw DSF (a 7-Zip one): written whole.
        if (m_start.size() >= 8 && !m_start.startsWith(QByteArrayView(scan::DsfCookie, 8))) {
            m_dsf = false;
            const bool ok = write(m_start);
            m_start.clear();
            return ok;
        }
        if (m_start.size() < std::max<qint64>(m_wanted, 8))
            return true;
        const scan::DsfHeader header = scan::parseDsfStart(m_start, m_size);
        if (header.status == scan::DsfHeader::Status::NeedMore
            && m_start.size() < scan::MaxDsfStartBytes) {
            m_wanted = header.wanted;
            return true;
        }
        // Enough: the rest of the file is left as a hole.
        m_ok = write(m_start) && (m_size < 0 || m_out.resize(m_size));
        m_start.clear();
        return false;
    }
    // Whether what was given is written.
    bool finish() { return write(m_start) && m_out.flush(); }

private:
    bool write(QByteArrayView bytes)
    {
        m_ok = m_ok && m_out.write(bytes.data(), bytes.size()) == bytes.size();
        return m_ok;
    }

    QFile m_out;
    qint64 m_size;
    bool m_dsf;
    QByteArray m_start;
    qint64 m_wanted = 0;
    bool m_ok = true;
};

bool isDsf(const QString& relative)
{
    return relative.endsWith(u".dsf"_s, Qt::CaseInsensitive);
}

// Copies into the preview what the scan reads of the archive's packs [first, last).
class Preview
{
public:
    Preview(const QList<IncomingPack>& packs, qsizetype first, qsizetype last, qsizetype wanted,
            const std::function<bool()>& cancelled)
        : m_packs(packs), m_first(first), m_last(last), m_wanted(wanted), m_cancelled(cancelled)
    {
    }

    QString run(const QString& archivePath)
    {
        return forEachMember(
            archivePath, [&](archive* reader, archive_entry* entry) -> std::optional<QString> {
                if (m_cancelled && m_cancelled())
                    return Localisation::Inst_ListeAnnulee();
                const qint64 size =
                    archive_entry_size_is_set(entry) != 0 ? archive_entry_size(entry) : -1;
                if (QString why = copy(reader, memberOf(entry), size); !why.isEmpty())
                    return why;
                // The rest is never read: in a solid 7-Zip or a compressed tar, reading on would
                // decompress it all.
                if (m_seen >= m_wanted)
                    return QString();
                return std::nullopt;
            });
    }

private:
    QString copy(archive* reader, const ArchiveMember& member, qint64 size)
    {
        // The members were all accepted when listed; one that changed since is refused here.
        const MemberCheck check = checkMember(member, QString());
        if (check.refusal != MemberRefusal::None)
            return FillPlaceholders(
                Localisation::Inst_MembreRefuse(),
                {QString::fromUtf8(member.path), memberRefusalText(check.refusal)});
        const InPack in = packOf(check.relativePath, m_packs, m_first, m_last);
        if (in.pack < 0 || member.kind != MemberKind::File || !scan::readByScan(in.relative))
            return {};
        ++m_seen;
        const QString path = m_packs.at(in.pack).readFrom + u'/' + in.relative;
        if (!QDir().mkpath(QFileInfo(path).path()))
            return cannotWriteText(path);
        PreviewFile out(path, size, isDsf(in.relative));
        if (!out.open())
            return {}; // a second member of that name: the first is what was listed
        qint64 at = 0;
        QString broken;
        const QString why = readMemberData(reader, [&](qint64 offset, QByteArrayView bytes) {
            // A sparse member's holes come as gaps between blocks; a pack has none so large.
            if (offset < at || offset - at > scan::MaxDsfStartBytes) {
                broken = FillPlaceholders(Localisation::Inst_ArchiveIllisible(),
                                          {QString::fromUtf8(member.path)});
                return false;
            }
            const QByteArray hole(qsizetype(offset - at), '\0');
            at = offset + bytes.size();
            return out.take(hole) && out.take(bytes);
        });
        if (!why.isEmpty() || !broken.isEmpty())
            return why.isEmpty() ? broken : why;
        return out.finish() ? QString() : cannotWriteText(path);
    }

    const QList<IncomingPack>& m_packs;
    qsizetype m_first;
    qsizetype m_last;
    qsizetype m_wanted;
    qsizetype m_seen = 0;
    const std::function<bool()>& m_cancelled;
};

} // namespace

InPack packOf(const QString& path, const QList<IncomingPack>& packs, qsizetype first,
              qsizetype last)
{
    for (qsizetype i = first; i < last; ++i) {
        QString relative = underRoot(path, packs.at(i).packRoot);
        if (relative != u"\x01"_s)
            return {i, std::move(relative)};
    }
    return {};
}

QString previewFromArchive(const QString& archive, const QList<IncomingPack>& packs,
                           qsizetype first, qsizetype wanted,
                           const std::function<bool()>& cancelled)
{
    if (wanted == 0)
        return {};
    return Preview(packs, first, packs.size(), wanted, cancelled).run(archive);
}

QString previewFromZip(const QString& archive, const QList<ZipEntry>& entries,
                       const QList<IncomingPack>& packs, qsizetype first,
                       const std::function<bool()>& cancelled)
{
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return FillPlaceholders(Localisation::Inst_LectureImpossible(),
                                {QDir::toNativeSeparators(archive)});
    for (const ZipEntry& entry : entries) {
        if (cancelled && cancelled())
            return Localisation::Inst_ListeAnnulee();
        if (entry.member.kind != MemberKind::File)
            continue;
        const MemberCheck check = checkMember(entry.member, QString());
        if (check.refusal != MemberRefusal::None)
            continue; // refused with the source already
        const InPack in = packOf(check.relativePath, packs, first, packs.size());
        if (in.pack < 0 || !scan::readByScan(in.relative))
            continue;
        const QString path = packs.at(in.pack).readFrom + u'/' + in.relative;
        if (!QDir().mkpath(QFileInfo(path).path()))
            return cannotWriteText(path);
        PreviewFile out(path, entry.size, isDsf(in.relative));
        if (!out.open())
            continue; // a second member of that name: the first is what was listed
        if (QString why =
                readZipMember(file, entry, [&](QByteArrayView bytes) { return out.take(bytes); });
            !why.isEmpty())
            return why;
        if (!out.finish())
            return cannotWriteText(path);
    }
    return {};
}

} // namespace kv
