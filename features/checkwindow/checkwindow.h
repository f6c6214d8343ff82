#pragma once

#include "features/reportwindow/reportwindow.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

namespace kv {

class FeatureHost;

// "Vérifier les bibliothèques": resolves every name of every DSF of the packs of the
// scenery_packs.ini field on a worker thread, shows what does not load as it is, and switches on,
// in the text shown, the disabled libraries that mend something.
class CheckWindow final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckWindow)

public:
    explicit CheckWindow(FeatureHost& host);
    ~CheckWindow() override;

    void ActVerifierBibliotheques();

    // The report's place, kept in the preferences.
    QRect reportPlace() const { return m_report.place(); }
    void setReportPlace(const QRect& place) { m_report.setPlace(place); }

private:
    // What the worker read, then the report.
    struct LibraryScan;
    void VerifierBibliotheques_Done(LibraryScan scanned);
    // Switches on, in the text shown for saving, the disabled entries the last check found needed,
    // then checks again what is shown.
    void ActiverBibliothequesNecessaires();
    // Shows the selected row's pack on the map.
    void VoirSurCarte();

    FeatureHost& m_host;
    KeptReport m_report;
    // The disabled entries the check found needed, with the ini text it read.
    QStringList m_neededLibraries;
    QString m_checkedIniText;
};

} // namespace kv
