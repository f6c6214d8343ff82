// The three views of the display area, their colours and the line under the caret.
#include "winmain.h"

#include "core/reorder/highlight.h"
#include "utilities/dialogs.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

QString errorHead()
{
    return InternalErrorHead + PlatformEol;
}

} // namespace

QString WinMain::textAreaText() const
{
    // The raw text keeps what the plain-text export would change (no-break spaces).
    return withLineFeeds(TextAreaAff->document()->toRawText());
}

void WinMain::applyColours(const OffsetList& lineOffsets)
{
    const QString text = textAreaText();
    const HighlightPlan plan = planHighlights(text, lineOffsets);
    for (const auto& [o, e] : plan.badOffsets) {
        m_dialogs.internalFault(u"AffArea :"_s + PlatformEol + u"jNbre = "_s + QString::number(o)
                                + PlatformEol + u"kNbre = "_s + QString::number(e));
    }

    // Every colour is a character format of the document, set in one edit block and outside the
    // undo history, so the document is laid out once and an edit later does not move the colours.
    QTextDocument* document = TextAreaAff->document();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const ColourRun& run : plan.runs) {
        if (run.length <= 0)
            continue;
        cursor.setPosition(int(run.start));
        cursor.setPosition(int(run.start + run.length), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setForeground(TextArea::colourOf(run.colour));
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);

    QTextCursor caret(document);
    caret.setPosition(0);
    TextAreaAff->setTextCursor(caret);
    TextAreaAff->setCurrentCharFormat(TextArea::plainFormat());
}

void WinMain::AffArea()
{
    if (const std::optional<View> view = viewOfRow(PopMenuAff->currentIndex())) {
        TextAreaAff->showText(textOf(texts, *view));
        const OffsetList* colours = coloursOf(texts, *view);
        applyColours(colours ? *colours : OffsetList());
    } else {
        TextAreaAff->clear();
        m_dialogs.internalFault(u"PopMenuAff, Which Selection ?"_s);
        applyColours({});
    }
    TextAreaAff->setAccessibleName(PopMenuAff->currentText());
}

void WinMain::PopMenuAff_SelectionChanged()
{
    // The view a waiting run will show stays as it is.
    if (m_idle.atWork()) {
        const QSignalBlocker quiet(PopMenuAff);
        PopMenuAff->setCurrentIndex(int(MemPopMaff));
        m_dialogs.beep();
        return;
    }
    if (const std::optional<View> shown = viewOfRow(MemPopMaff))
        textOf(texts, *shown) = textAreaText();
    else
        m_dialogs.internalError(errorHead() + u"MemPopMaff, Which Selection ?"_s);
    AffArea();
    MemPopMaff = PopMenuAff->currentIndex();
}

qint64 WinMain::SelLigneEnt(qint64 position, qint64 length)
{
    const QString text = textAreaText().left(length);
    const auto [start, lineLength] = lineAround(text, position);
    QTextCursor cursor(TextAreaAff->document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(start + lineLength), QTextCursor::KeepAnchor);
    TextAreaAff->setTextCursor(cursor);
    return start;
}

} // namespace kv
