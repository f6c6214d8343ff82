// The views of the display area (the three texts and their differences), their colours and the
// line under the caret.
#include "winmain.h"

#include "core/diff/unifieddiff.h"
#include "core/reorder/highlight.h"
#include "core/text/localisation.h"
#include "utilities/dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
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

QString WinMain::placeholderOfView() const
{
    // A first start, with nothing chosen yet, says how to begin.
    const bool nothingChosen =
        TextFieldMod1->text().isEmpty() && TextFieldMod2->text() == DefaultModelUrl;
    if (nothingChosen)
        return Localisation::Txt_PremierPas();
    if (PopMenuAff->currentIndex() == DifferencesRow && !texts.TextDestSpack.isEmpty())
        return Localisation::Txt_AucuneDifference();
    return {};
}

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
    paintRuns(plan.runs);
}

void WinMain::paintRuns(const QList<ColourRun>& runs)
{
    // Every colour is a character format of the document, set in one edit block and outside the
    // undo history, so the document is laid out once and an edit later does not move the colours.
    QTextDocument* document = TextAreaAff->document();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const ColourRun& run : runs) {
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

QString WinMain::differencesText() const
{
    // Named as the command line's "apply --dry-run" names the file.
    const MaybeItem file = GetFitemAbsPath(TextFieldSpack->text(), false);
    const QString name = file ? AbsPath_f(*file, false) : TextFieldSpack->text();
    return unifiedDiff(texts.TextSrcSpack, texts.TextDestSpack, name, name);
}

void WinMain::AffArea()
{
    const bool differences = PopMenuAff->currentIndex() == DifferencesRow;
    TextAreaAff->setReadOnly(differences);
    TextAreaAff->setPlaceholderText(placeholderOfView());
    if (differences) {
        TextAreaAff->showText(differencesText());
        const HighlightPlan plan = planDifferenceHighlights(textAreaText());
        paintRuns(plan.runs);
    } else if (const std::optional<View> view = viewOfRow(PopMenuAff->currentIndex())) {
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
    // The differences are read-only and made again from the texts each time they show.
    if (const std::optional<View> shown = viewOfRow(MemPopMaff))
        textOf(texts, *shown) = textAreaText();
    else if (MemPopMaff != DifferencesRow)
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
