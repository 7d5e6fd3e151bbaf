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
    // The same over targets joined into one text by AppendLowered: one string
    // per entry instead of a list and a string for each target. A term is never
    // found across two targets.
    bool MatchesJoined(const QString &joined) const;
    // Appends the target lower-cased to the joined text, ended by a character
    // that is no letter (a word starts after it) and that no typed term holds.
    static void AppendLowered(QString &joined, QStringView target);
    // An empty query matches nothing.
    bool IsEmpty() const { return FEmpty; }

    static QString LowerTarget(const QString &target) { return target.toLower(); }

private:
    static constexpr QChar TargetEnd = QChar(0);

    // Whether every plain term is found and no excluded one is, found telling
    // for one term's lowered text.
    template<class Found> bool MatchesTerms(const Found &found) const;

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
