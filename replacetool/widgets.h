#pragma once

#include "core/files/folderitem.h"

#include <QGroupBox>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace kv {

// A name field that keeps its text on one line, whatever is typed or pasted into it.
void keepOnOneLine(QLineEdit* field);

// Row backgrounds of the replacement list: even rows tinted, odd rows plain in the light
// appearance; two dark tints in the dark one.
std::optional<QColor> rowBackground(int row, bool dark);
// Dark appearance, judged from the palette: window text lighter than the window.
bool isDarkPalette(const QPalette& palette);

class RowColourDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // A cell is committed on one line (tabs and line breaks become spaces).
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

// The "Source" box: a drop target for files.
class DropGroupBox final : public QGroupBox
{
    Q_OBJECT

public:
    using QGroupBox::QGroupBox;
    std::function<void()> onDragEnter;
    std::function<void()> onDragExit;
    std::function<void(const QList<MaybeItem>&)> onDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The translucent dark rounded panel shown over the "Source" box while a file is dragged over it.
class DragHighlight final : public QWidget
{
    Q_OBJECT

public:
    explicit DragHighlight(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Takes the keyboard focus so that an edit in progress ends; draws nothing.
class FocusSink final : public QWidget
{
    Q_OBJECT

public:
    explicit FocusSink(QWidget* parent);
};

} // namespace kv
