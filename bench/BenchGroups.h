#pragma once

// The ordinary groups of the benchmarks' generated libraries: groups of twenty
// LEDs named "LED-0", "LED-1", ..., one "group" element each.

#include <QString>

inline QString GroupsOfTwenty(int ledCount)
{
    QString x;
    for (int g = 0; g < ledCount / 20; ++g) {
        x += QStringLiteral("<group name=\"Series %1\">\n").arg(g);
        for (int i = 0; i < 20; ++i)
            x += QStringLiteral("<led name=\"LED-%1\"/>\n").arg(g * 20 + i);
        x += QStringLiteral("</group>\n");
    }
    return x;
}
