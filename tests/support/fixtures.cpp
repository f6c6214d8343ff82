/*
 * Builds scenery pack text for tests and moves files on and off the disk. Lines such as those from
 * en and dis go through spack, and writeIni ends its text with a line feed and hands it to
 * writeFile.
 */
#include "fixtures.h"

#include "core/text/scenerytext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kv::test {

QString en(const QString& name)
{
    return u"SCENERY_PACK Custom Scenery/"_s + name + u'/';
}

QString dis(const QString& name)
{
    return u"SCENERY_PACK_DISABLED Custom Scenery/"_s + name + u'/';
}

QString spack(const QStringList& lines)
{
    // Splitting and rejoining keeps the header as it is, so no lines gives the header alone.
    QStringList all = TxtDebSpack.split(u'\n');
    all << lines;
    return all.join(u'\n');
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString XPlaneFolder::pack(const QString& relative) const
{
    return dir.filePath(u"Custom Scenery/"_s + relative);
}

void XPlaneFolder::writeIni(const QStringList& entries) const
{
    writeFile(iniPath(), (spack(entries) + u'\n').toUtf8());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void ageFile(const QString& path, std::chrono::seconds age)
{
    QFile file(path);
    const QDateTime past = QDateTime::currentDateTime().addSecs(-age.count());
    // ReadWrite, since WriteOnly alone would empty the file.
    EXPECT_TRUE(file.open(QIODevice::ReadWrite)
                && file.setFileTime(past, QFileDevice::FileModificationTime))
        << path.toStdString();
}

} // namespace kv::test
