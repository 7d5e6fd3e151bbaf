#pragma once

// The search query the LED selector and the LED table filter with: terms
// separated by spaces, each found at the start of a word of one of the targets
// (ignoring letter case), "-" before a term excluding what it finds, quotes
// keeping spaces in a term, a trailing "*" ignored.

#include <QString>
#include <QStringList>

#include <vector>

class TSearchQuery
{
public:
    explicit TSearchQuery(const QString &query);

    // Whether every plain term is found and no excluded one is, in targets
    // already lower-cased (LowerTarget), so that a filter over many entries
    // lowers each entry once, not once per keystroke.
    bool MatchesLowered(const QStringList &loweredTargets) const;
    // An empty query matches nothing.
    bool IsEmpty() const { return FEmpty; }

    static QString LowerTarget(const QString &target) { return target.toLower(); }

private:
    struct TTerm
    {
        QString Text; // lower-cased; empty is never found
        bool Negated = false;
    };
    std::vector<TTerm> FTerms;
    bool FEmpty = true;
};

// Whether the query matches the targets (see TSearchQuery).
bool SearchMatches(const QString &query, const QStringList &targets);
