#pragma once

#include <QtGlobal>

class QLabel;
class QWidget;

namespace kv {

class Anchoring;
class UserIO;

// Each window carries a hidden pair of 16 x 16 labels in its top-left corner, "LabBlockUI" and its
// twin "LabBlockUI1". This builds member 0 with its design values.
QLabel* createLabBlockUI(QWidget* content, Anchoring& anchoring);

// Opening handler of a family member: the opening of member 0 creates member 1 and prepares the
// pair; a third member is reported.
void LabBlockUI_Opening(QWidget* content, int index, UserIO& io);

// Prepares the pair (TampNbre 0): names and places member 1 like member 0, blanks both texts.
bool CmLabBlockUI(qint16 TampNbre, QWidget* content, QLabel* member0, QLabel* member1, UserIO& io);

// Builds the pair of a window whose content holds member 0.
void openLabBlockUI(QWidget* content, UserIO& io);

} // namespace kv
