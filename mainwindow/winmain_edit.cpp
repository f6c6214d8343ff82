// The enable/disable button and the search field under the display area.
#include "winmain.h"

#include "core/reorder/textedit.h"
#include "core/text/scenerytext.h"
#include "utilities/desktop.h"
#include "utilities/dialogs.h"
#include "utilities/idleflag.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

void selectRange(QPlainTextEdit* area, qsizetype start, qsizetype length)
{
    QTextCursor cursor(area->document());
    cursor.setPosition(int(start));
    cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
    area->setTextCursor(cursor);
}

// The toggled prefixes replaced in the document itself, in one step that Ctrl+Z takes back whole,
// each in a prefix's colour; the rest of the text keeps its own. Returns whether the document then
// holds `after`.
bool replacePrefixes(QPlainTextEdit* area, const ToggleResult& toggled, const QString& after)
{
    QTextDocument* document = area->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // From the last back, so that the positions of the earlier ones stay right.
    for (auto it = toggled.edits.crbegin(); it != toggled.edits.crend(); ++it) {
        const auto [position, delta] = *it;
        const bool disabling = delta > 0;
        const QString& before = disabling ? PrefixEnabled : PrefixDisabled;
        QTextCursor line(document);
        line.setPosition(int(position) + 1);
        QTextCharFormat format = line.charFormat();
        format.setForeground(TextArea::colourOf(prefixColour(!disabling)));
        cursor.setPosition(int(position));
        cursor.setPosition(int(position + before.size()), QTextCursor::KeepAnchor);
        cursor.insertText(disabling ? PrefixDisabled : PrefixEnabled, format);
    }
    cursor.endEditBlock();
    return withLineFeeds(document->toRawText()) == after;
}

} // namespace

void WinMain::BtnEnabDis_Pressed()
{
    // The differences are read-only.
    if (PopMenuAff->currentIndex() == DifferencesRow) {
        m_dialogs.beep();
        return;
    }
    const Qt::KeyboardModifiers keys = m_desktop.keyboardModifiers();
    const ToggleOp op =
        toggleOperation(keys.testFlag(Qt::ShiftModifier), keys.testFlag(Qt::ControlModifier));

    const QString text = textAreaText();
    QTextCursor cursor = TextAreaAff->textCursor();
    qsizetype start = cursor.selectionStart();
    qsizetype length = cursor.selectionEnd() - cursor.selectionStart();
    if (length == 0) {
        start = SelLigneEnt(start, text.size());
        cursor = TextAreaAff->textCursor();
        length = cursor.selectionEnd() - cursor.selectionStart();
    }
    if (const std::optional<ToggleResult> result = toggleEntries(text, start, length, op))
        applyToggle(*result);
}

void WinMain::applyToggle(const ToggleResult& result)
{
    // The coloured lines follow their text: a longer or shorter prefix moves the lines after it.
    if (const std::optional<View> view = viewOfRow(PopMenuAff->currentIndex())) {
        textOf(texts, *view) = result.text;
        if (OffsetList* colours = coloursOf(texts, *view))
            *colours = shiftOffsets(*colours, result);
    } else {
        m_dialogs.internalError(InternalErrorHead + PlatformEol
                                + u"BtnEnabDis, Which Selection in PopMenuAff ?"_s);
    }
    if (!replacePrefixes(TextAreaAff, result, result.text))
        AffArea(); // shown again whole (the undo history goes with it)
    selectRange(TextAreaAff, result.selectionStart, result.selectionLength);
}

void WinMain::PushButtCherch_Pressed()
{
    if (!m_idle.isIdle())
        return;
    const QString needle = TextFieldCherch->text();
    if (needle.isEmpty()) {
        m_dialogs.beep();
        return;
    }
    const QString haystack = textAreaText();
    const QTextCursor current = TextAreaAff->textCursor();
    const qsizetype s = current.selectionStart();
    const qsizetype l = current.selectionEnd() - current.selectionStart();
    selectRange(TextAreaAff, 0, 0);

    const SearchResult found = searchStep(haystack, needle, s, l);
    if (found.selectionPastEnd)
        m_dialogs.internalError(InternalErrorHead + PlatformEol + u"PushButtCherch :"_s
                                + PlatformEol
                                + u"MemDepSel + MemLgSel = %1 + %2 = %3"_s.arg(s).arg(l).arg(s + l)
                                + PlatformEol + u" > Fin_Cars = %1"_s.arg(haystack.size()));
    switch (found.sound) {
    case SearchSound::NoMatch:
        m_dialogs.playSound(Sound::Glass_t, false);
        return;
    case SearchSound::SameMatch:
        m_dialogs.playSound(Sound::Whit, false);
        break;
    case SearchSound::NewMatch:
        m_dialogs.playSound(Sound::Agrafeuse_t, false);
        break;
    }
    TextAreaAff->setFocus();
    selectRange(TextAreaAff, found.hit, needle.size());

    // The match shows on the sixth visible line.
    const QTextBlock block = TextAreaAff->document()->findBlock(int(found.hit));
    int line = block.firstLineNumber();
    if (const QTextLayout* layout = block.layout()) {
        const QTextLine within = layout->lineForTextPosition(int(found.hit - block.position()));
        if (within.isValid())
            line += within.lineNumber();
    }
    TextAreaAff->verticalScrollBar()->setValue(std::max(0, line - 5));
}

void WinMain::PushButtInitCherch_Pressed()
{
    TextFieldCherch->clear();
}

} // namespace kv
