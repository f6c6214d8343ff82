#pragma once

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

// Reads the log at `path` line by line, at most `maxBytes` of it and each line cut at `maxLine`
// bytes, so that a log of any size costs a bounded amount of memory.
XPlaneLog readXPlaneLog(const QString& path, qint64 maxBytes = qint64(512) * 1024 * 1024,
                        qint64 maxLine = 64 * 1024);

} // namespace kv::scan
