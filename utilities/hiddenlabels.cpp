/*
 * Builds a window's pair of hidden red labels in two stages. createLabBlockUI makes member 0 and
 * enters it in the family; openLabBlockUI then runs the opening handler twice. The first pass adds
 * member 1 and has CmLabBlockUI lay it over member 0, the second finds member 1 and only checks
 * that there is no member 2. Member 0 must therefore exist before the opening.
 */
#include "hiddenlabels.h"

#include "anchoring.h"
#include "controlset.h"
#include "core/userio/userio.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace kv {
namespace {

const QString Family = u"LabBlockUI"_s;

QString designError(const QString& detail)
{
    return InternalErrorHeadTwoLines + PlatformEol + detail;
}

QLabel* newMember(QWidget* content)
{
    auto* label = new QLabel(u"UI"_s, content);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xFF, 0x00, 0x00));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    label->setFocusPolicy(Qt::TabFocus);
    label->setVisible(false);
    return label;
}

} // namespace

QLabel* createLabBlockUI(QWidget* content, Anchoring& anchoring)
{
    QLabel* label = newMember(content);
    label->setObjectName(Family);
    setControlFamily(label, Family, 0);
    anchoring.place(label, QRect(0, 0, 16, 16), LockLeft | LockTop);
    return label;
}

void LabBlockUI_Opening(QWidget* content, int index, UserIO& io)
{
    // Which pass this is follows from whether member 1 exists, not from the index, so a further
    // call on the same content adds no second twin.
    Q_UNUSED(index);
    auto* member0 = qobject_cast<QLabel*>(controlMember(content, Family, 0));
    if (!controlMember(content, Family, 1)) {
        QLabel* member1 = newMember(content);
        member1->setObjectName(Family);
        setControlFamily(member1, Family, 1);
        CmLabBlockUI(0, content, member0, member1, io);
        return;
    }
    if (controlMember(content, Family, 2))
        io.internalError(designError(u"LabBlockUI, LabBlockUI(2) is not Nil"_s));
}

bool CmLabBlockUI(qint16 TampNbre, QWidget* content, QLabel* member0, QLabel* member1, UserIO& io)
{
    if (TampNbre != 0 || !member0 || !member1)
        return true;
    if (member0->parentWidget() != content)
        io.internalError(designError(u"LabBlockUI, LabBlockUI(0).Parent is not Nil"_s));
    // Until here both labels share one object name; the suffix makes this one "LabBlockUI1".
    member1->setObjectName(member0->objectName() + u'1');
    member1->setText(u" "_s);
    member1->setGeometry(member0->geometry());
    member0->setText(u" "_s);
    return true;
}

void openLabBlockUI(QWidget* content, UserIO& io)
{
    LabBlockUI_Opening(content, 0, io);
    LabBlockUI_Opening(content, 1, io);
}

} // namespace kv
