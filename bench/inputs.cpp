#include "inputs.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <array>
#include <random>

using namespace Qt::StringLiterals;

namespace kv::bench {

Pair makePair(int entries, unsigned seed)
{
    std::mt19937 random(seed);
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };

    QStringList common;
    QStringList modelOnly;
    QStringList userOnly;
    // With 100 entries, indices 9, 19, ... 99 give 10 paths to modelOnly and the other 90 go to
    // common; the 10 added to userOnly bring the user's file back to 100 lines.
    for (int i = 0; i < entries; ++i) {
        QString path;
        if (i == entries / 2)
            path = u"*GLOBAL_AIRPORTS*"_s;
        else if (i % 997 == 0)
            path = u"D:/Scenery Library/Pack %1/"_s.arg(i);
        else if (i % 3 == 0)
            path = u"Custom Scenery/zOrtho4XP_%1%2/"_s.arg(40 + i % 20, 3, 10, QChar(u'0')).arg(i);
        else
            path = u"Custom Scenery/Airport %1 - Scenery Pack/"_s.arg(i);
        if (i % 10 == 9)
            modelOnly << path; // missing from the user's file
        else
            common << path;
    }
    for (int i = 0; i < entries / 10; ++i)
        userOnly << u"Custom Scenery/User Addon %1/"_s.arg(i);

    QStringList model;
    // Takes the paths back in index order, so the model keeps the sequence they were made in.
    // Index 0 goes to common whenever there is an entry at all, so the modulo never divides by
    // zero.
    for (int i = 0, c = 0, o = 0; i < entries; ++i) {
        const QString& path = (i % 10 == 9 && o < modelOnly.size())
                                  ? modelOnly.at(o++)
                                  : common.at(c++ % common.size());
        model << u"SCENERY_PACK "_s + path;
    }
    QStringList user;
    for (const QString& path : common)
        user << (chance(15) ? u"SCENERY_PACK_DISABLED "_s : u"SCENERY_PACK "_s) + path;
    for (const QString& path : userOnly)
        user << u"SCENERY_PACK "_s + path;
    std::shuffle(user.begin(), user.end(), random);

    const QString header = u"I\n1000 Version\nSCENERY\n\n"_s;
    return {header + model.join(u'\n') + u'\n', header + user.join(u'\n') + u'\n'};
}

namespace {

constexpr quint64 FnvOffset = 1469598103934665603ULL;
constexpr quint64 FnvPrime = 1099511628211ULL;

// Continues from the state passed in, so a prefix can be hashed once and extended. It folds one
// UTF-16 unit at a time.
quint64 fnv(quint64 hash, QStringView text)
{
    for (const QChar c : text)
        hash = (hash ^ c.toCaseFolded().unicode()) * FnvPrime;
    return hash;
}

// Characters that fold to themselves: CJK ideographs.
constexpr char16_t FirstIdeograph = 0x4E00;
constexpr char16_t LastIdeograph = 0x9FFF;

bool usable(char16_t c)
{
    const QChar ch(c);
    return !ch.isSurrogate() && c >= 0x100 && ch.isPrint() && ch.toCaseFolded() == ch;
}

} // namespace

QStringList folderNames(int count, bool crafted, unsigned seed)
{
    QStringList names;
    std::mt19937 random(seed);
    if (!crafted) {
        const auto ideograph = [&] {
            // The remainder leaves LastIdeograph itself out of the random names, while the crafted
            // search below includes it. Repeated names are possible here.
            return QChar(char16_t(FirstIdeograph + random() % (LastIdeograph - FirstIdeograph)));
        };
        while (names.size() < count) {
            const std::array<QChar, 3> name{ideograph(), ideograph(), ideograph()};
            names << QString(name.data(), 3);
        }
        return names;
    }
    // Every name x a b leaves the low 20 bits of the hash at 0: for each x and a, the one b that
    // does it, kept when it is a usable character.
    constexpr quint64 Bits = (quint64(1) << 20) - 1;
    // An odd number is its own inverse modulo 2, so 1 starts with one correct bit. Each round
    // doubles that: 2, 4, 8, 16, 32, then 64 bits after the sixth.
    quint64 inverse = 1; // FnvPrime^-1 modulo 2^64, by Newton's iteration
    for (int i = 0; i < 6; ++i)
        inverse *= 2 - FnvPrime * inverse;
    const quint64 wanted = (quint64(0) * inverse) & Bits; // the state before the last step
    const quint64 start = fnv(FnvOffset, u"custom scenery/");
    for (char16_t x = FirstIdeograph; x <= LastIdeograph && names.size() < count; ++x) {
        // Hashes x without folding it, which agrees with fnv() because ideographs fold to
        // themselves.
        const quint64 afterX = (start ^ x) * FnvPrime;
        for (char16_t a = FirstIdeograph; a <= LastIdeograph && names.size() < count; ++a) {
            const quint64 afterA = (afterX ^ a) * FnvPrime;
            // The xor undoes itself, so this is the character that brings the state to `wanted`.
            // It has 20 bits and a UTF-16 unit has 16: a need of 0x14E00 is dropped, 0x04E00 is
            // kept. If the pairs run out, fewer than `count` names come back.
            const quint64 need = (afterA ^ wanted) & Bits;
            if (need > 0xFFFF || !usable(char16_t(need)))
                continue;
            const std::array<QChar, 3> name{QChar(x), QChar(a), QChar(char16_t(need))};
            names << QString(name.data(), 3);
        }
    }
    return names;
}

Pair namesPair(const QStringList& names, unsigned seed)
{
    std::mt19937 random(seed);
    QStringList model;
    for (const QString& name : names)
        model << u"SCENERY_PACK Custom Scenery/"_s + name + u'/';
    QStringList user = model;
    std::shuffle(user.begin(), user.end(), random);
    const QString header = u"I\n1000 Version\nSCENERY\n\n"_s;
    return {header + model.join(u'\n') + u'\n', header + user.join(u'\n') + u'\n'};
}

QString cliPath()
{
    const QString chosen = qEnvironmentVariable("KV_BENCH_CLI");
    return chosen.isEmpty() ? QString::fromUtf8(KV_CLI_PATH) : chosen;
}

double cliPeakKiB(const QStringList& args, const QProcessEnvironment& environment)
{
    QProcess cli;
    cli.setProcessEnvironment(environment);
    cli.setStandardErrorFile(QProcess::nullDevice());
    cli.start(QString::fromUtf8(KV_PEAKRSS_PATH), QStringList{cliPath()} + args);
    cli.waitForFinished(600'000);
    // What the command prints goes to standard output first; the peak is the last line.
    return cli.readAllStandardOutput().trimmed().split('\n').constLast().toDouble();
}

} // namespace kv::bench
