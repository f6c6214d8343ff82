#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace kv::bench {

// A model and a user's scenery_packs.ini of `entries` lines each, shaped like real ones: the
// header, enabled and disabled entries under "Custom Scenery/", a few absolute paths and
// *GLOBAL_AIRPORTS*; a tenth of the user's entries unknown to the model and a tenth of the model's
// missing from the user's file, the user's in another order. Seeded, so every run measures the same
// texts.
struct Pair
{
    QString model;
    QString user;
};
Pair makePair(int entries, unsigned seed);

// Folder names of three characters that an unkeyed FNV-1a hash of their lines (as the line index
// once hashed them) sends to the same low 20 bits: the input an attacker would send to fill one
// run of slots. With `crafted` false, random names of the same shape instead.
QStringList folderNames(int count, bool crafted, unsigned seed);
// A model listing the folders in order and a user's file listing them shuffled.
Pair namesPair(const QStringList& names, unsigned seed);

// The command line program measured: $KV_BENCH_CLI when set (another build of it, say one of a
// given commit), else the one built with the benchmark.
QString cliPath();

// The peak resident memory, in KiB, of kestrolvandium-cli run with `args`, measured by the small
// kv-peakrss helper (a child forked from this large process would count its pages).
double
cliPeakKiB(const QStringList& args,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace kv::bench
