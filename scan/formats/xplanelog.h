#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv::scan {

// What X-Plane's Log.txt says about scenery: the resources it could not find, and the packs it
// loaded, in its order.
struct XPlaneLog
{
    struct Missing
    {
        QString path;    // the resource
        QString package; // "Custom Scenery/<pack>/", or the file that named it
    };
    QList<Missing> missing; // each pair once, in the log's order
    struct Package
    {
        QString path; // as the file writes it ("Custom Scenery/<pack>/")
        bool enabled = true;
    };
    QList<Package> packages; // the list after "I found the following scenery packages"
    QStringList notes;       // in French
    bool opened = false;     // the file could be read
    bool isLog = false;      // one of its lines at least has the form of X-Plane's log
};

// How much of a log is read and kept: a log of any size, or a hostile one, costs a bounded
// amount of time and memory.
struct XPlaneLogLimits
{
    qint64 maxBytes = qint64(512) * 1024 * 1024; // read no further
    qint64 maxLine = 64 * 1024;                  // a longer line is skipped
    qsizetype maxMissing = 10'000;               // resources kept; the others are counted
    qsizetype maxPackages = 100'000;             // entries of the package list kept
};

// Reads the log at `path` in blocks, its lines ended by LF, CR LF or CR. Anything but a regular
// file (a FIFO, a device, a folder) is refused at once, with a note.
XPlaneLog readXPlaneLog(const QString& path, const XPlaneLogLimits& limits = {});

// The same on bytes already read, as if they were the whole file.
XPlaneLog parseXPlaneLog(QByteArrayView bytes, const XPlaneLogLimits& limits = {});

} // namespace kv::scan
