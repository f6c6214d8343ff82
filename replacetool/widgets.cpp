/*
 * Supplies the small widgets and helpers of the replacement tool: striped list rows, one-line text
 * entry, a file drop target, a drag overlay and a focus holder. The delegate asks for a row colour
 * according to the palette, and passes text through the same oneLine conversion as the name
 * fields. The drop box does no work on files itself: it turns events into optional callbacks,
 * which its owner sets.
 */
#include "widgets.h"

#include "core/replace/replace.h"
#include "core/text/textpieces.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace kv {

std::optional<QColor> rowBackground(int row, bool dark)
{
    const bool even = row % 2 == 0;
    if (dark)
        return even ? QColor(41, 38, 38) : QColor(33, 30, 30);
    if (even)
        return QColor(243, 246, 250);
    return std::nullopt;
}

bool isDarkPalette(const QPalette& palette)
{
    // Equal lightness counts as a light appearance.
    return palette.color(QPalette::WindowText).lightness()
           > palette.color(QPalette::Window).lightness();
}

void RowColourDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, oneLine(line->text()), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void keepOnOneLine(QLineEdit* field)
{
    // setText emits textChanged again, so this handler re-enters itself; the nested call finds the
    // text already on one line and returns, which ends the recursion.
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
        const QString line = oneLine(text);
        if (line == text)
            return;
        // Saved because setText moves the cursor to the end, which would disturb typing in the
        // middle of the text.
        const int cursor = field->cursorPosition();
        field->setText(line);
        field->setCursorPosition(cursor);
    });
}

void RowColourDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    // Filled before the base class paints, so that text and selection lie on top. An odd row in
    // the light appearance has no colour and keeps the view's own background.
    if (const std::optional<QColor> colour =
            rowBackground(index.row(), isDarkPalette(option.palette)))
        painter->fillRect(option.rect, *colour);
    QStyledItemDelegate::paint(painter, option, index);
}

void DropGroupBox::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
    if (onDragEnter)
        onDragEnter();
}

void DropGroupBox::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
    if (onDragExit)
        onDragExit();
}

void DropGroupBox::dropEvent(QDropEvent* event)
{
    QList<MaybeItem> items;
    // Addresses that are not local files are skipped, so dropping only a web link calls onDrop
    // with an empty list.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            items << GetFitemAbsPath(QDir::toNativeSeparators(QDir::cleanPath(url.toLocalFile())),
                                     false);
    }
    event->acceptProposedAction();
    if (onDrop)
        onDrop(items);
}

DragHighlight::DragHighlight(QWidget* parent) : QWidget(parent)
{
    // The panel lies over the drop box; letting the pointer through keeps the drag with the box
    // below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setEnabled(false);
    hide();
}

void DragHighlight::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 77)); // 70 % transparent
    painter.drawRoundedRect(rect(), 4, 4); // corner arcs 8 wide and 8 high
}

FocusSink::FocusSink(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

} // namespace kv
