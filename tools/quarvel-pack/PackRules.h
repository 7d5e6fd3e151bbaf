#pragma once

// Which files under a folder go into a data container and how each is stored:
// globs tried in order, the first match deciding, as the packing manifest of
// the bundled library (data/pack.txt) lists them.

#include "library/ContainerWriter.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Whether a glob matches a path, both with "/" separators: letter case does
// not count, "*" matches any run of characters and "?" any one character, but
// neither crosses a "/". Every other character stands for itself.
bool PackGlobMatches(QStringView glob, QStringView path);

// The storage method a manifest names: "plain", "plain-ansi", "zlib", "lzw".
std::optional<TCellPacking> PackingByName(QStringView name);

class TPackRules
{
public:
    void Add(const QString &glob, TCellPacking packing);

    // Appends a manifest's rules: one "GLOB METHOD" a line, separated by
    // blanks; blank lines and lines starting with "#" are skipped. Once a
    // manifest is added, files that no rule matches are left out. Raises
    // Exception naming the file (and line) that cannot be read or understood.
    void AddManifest(const QString &fileName);

    // How to store a file given by its path below the folder; nullopt when it
    // is left out. Without a manifest unmatched files are stored plain.
    std::optional<TCellPacking> PackingFor(QStringView relativePath) const;

private:
    struct TRule
    {
        QString Glob;
        TCellPacking Packing;
    };

    QList<TRule> FRules;
    bool FLeaveOutUnmatched = false;
};
