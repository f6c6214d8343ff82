#pragma once

#include <QDialog>
#include <QRect>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace kv {

struct InstallPlan;

// The plan of an install, for the user to decide: a row per pack (what it is, where it goes in
// the order, what its DSFs need), each of which may be renamed or skipped, the notes on what was
// given, whether to enable the libraries the packs need, then "Installer" or "Annuler". Each
// change asks for the plan again; the window shows it once made.
class InstallWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstallWindow)

public:
    explicit InstallWindow(QWidget* parent);
    ~InstallWindow() override;

    // Its place over the window at `over`, on a screen whose free area is `available`: wide
    // enough for the table where the screen has room, centred on that window, inside the screen.
    static QRect placement(const QRect& over, const QRect& available);

    // Fills the window; `notes` go above the table, `replacedPacks` is where updates move the old
    // folders.
    void showPlan(const InstallPlan& plan, const QStringList& notes, const QString& replacedPacks);

Q_SIGNALS:
    // The pack of row `row` is to be installed as `name`.
    void renameAsked(qsizetype row, const QString& name);
    // The pack of row `row` is to be skipped, or taken back.
    void skipAsked(qsizetype row, bool skip);
    // The disabled libraries the packs need are to be enabled, or left as they are.
    void enableNeededAsked(bool enable);
    void installAsked();

private:
    void itemChanged(QTableWidgetItem* item);
    void fitColumns();

    QLabel* m_summary = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QTableWidget* m_table = nullptr;
    QCheckBox* m_enableNeeded = nullptr;
    QLabel* m_needed = nullptr; // the libraries the check box would enable
    QLabel* m_explanation = nullptr;
    QPushButton* m_install = nullptr;
    QPushButton* m_cancel = nullptr;
    // The names shown, by row: an edit back to the same name asks nothing.
    QStringList m_names;
};

} // namespace kv
