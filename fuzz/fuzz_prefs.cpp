// Any bytes as a preferences file: read leniently, written back, read again to the same settings.
#include "core/prefsformat.h"
#include "core/scenerytext.h"

#include <cstdlib>

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = decodeUtf8Text(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const prefs::Read read = prefs::read(text.split(u'\n'));
    prefs::Settings settings;
    settings.window = QRect(read.left, read.top, read.width, read.height);
    settings.sourceModel = read.sourceModel.value_or(0);
    settings.sourceFilePath = read.sourceFilePath.value_or(QString());
    settings.archiveOldFile = read.archiveOldFile.value_or(false);
    settings.wspecAheight = read.wspecAheight.value_or(0);
    settings.tabSpecAorg = read.tabSpecAorg.value_or(QStringList());
    const prefs::Read again = prefs::read(prefs::write(settings, QStringLiteral("\n")).split(u'\n'));
    if (again.left != read.left || again.top != read.top || again.wspecAheight.value_or(0) != settings.wspecAheight
        || again.sourceModel.value_or(0) != settings.sourceModel)
        std::abort();
    return 0;
}
