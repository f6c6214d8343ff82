/*
 * Counts each row's matches in the untouched source, while two working copies take the
 * replacements row after row, so a later row also acts on text an earlier one put in.
 */
#include "reference_replace.h"

using namespace Qt::StringLiterals;

namespace kv::reference {

replace::Run applyTable(const QString& source, const ReplacementTable& table, const QString& eol)
{
    replace::Run run{{source, source, source}, {}};
    for (qsizetype i = 1; i < table.org.size(); ++i) {
        const QString& original = table.org.at(i);
        if (original.isEmpty())
            continue;
        qint64 count = 0;
        for (qsizetype at = source.indexOf(original, 0, Qt::CaseInsensitive); at >= 0;
             at = source.indexOf(original, at + 1, Qt::CaseInsensitive))
            ++count;
        run.report +=
            eol + u" \u2022 "_s + QString::number(count) + u" x \u201C"_s + original + u'\u201D';
        // value(i) gives an empty string when a column is shorter than org, which deletes the
        // match.
        run.texts[1].replace(original, table.dest1.value(i), Qt::CaseInsensitive);
        run.texts[2].replace(original, table.dest2.value(i), Qt::CaseInsensitive);
    }
    return run;
}

} // namespace kv::reference
