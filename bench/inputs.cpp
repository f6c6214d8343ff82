#include "inputs.h"

#include <QStringList>

#include <algorithm>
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

} // namespace kv::bench
