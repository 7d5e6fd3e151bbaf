#include "windows/SearchMatches.h"

#include <algorithm>

namespace {

bool IsBlank(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == QChar(0xA0);
}

// A term matches at the start of a target or right after a character that is
// not a letter (digits and punctuation start words too).
bool FoundAtWordStart(const QString &term, const QString &target)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype at = target.indexOf(term, from);
        if (at < 0)
            return false;
        if (at == 0 || !target.at(at - 1).isLetter())
            return true;
        from = at + 1;
    }
}

} // namespace

TSearchQuery::TSearchQuery(const QString &query)
{
    FEmpty = query.trimmed().isEmpty();
    if (FEmpty)
        return;
    const QString q = query.toLower();
    const qsizetype length = q.size();
    qsizetype pos = 0;
    while (pos < length) {
        TTerm term;
        // A minus at the end or before a blank is an ordinary character.
        if (q.at(pos) == u'-' && pos + 1 < length && !IsBlank(q.at(pos + 1))) {
            term.Negated = true;
            ++pos;
        }
        while (pos < length && q.at(pos) == u' ')
            ++pos;
        if (pos < length && (q.at(pos) == u'"' || q.at(pos) == u'\'') && pos + 1 < length) {
            const QChar quote = q.at(pos);
            qsizetype end = q.indexOf(quote, pos + 1);
            if (end < 0)
                end = length;
            term.Text = q.mid(pos + 1, end - pos - 1);
            pos = end + 1;
        } else {
            qsizetype end = q.indexOf(u' ', pos);
            if (end < 0)
                end = length;
            term.Text = q.mid(pos, end - pos);
            pos = end + 1;
        }
        if (term.Text.endsWith(u'*'))
            term.Text.chop(1);
        FTerms.push_back(std::move(term));
    }
}

template<class Found> bool TSearchQuery::MatchesTerms(const Found &found) const
{
    if (FEmpty)
        return false;
    for (const TTerm &term : FTerms) {
        if ((!term.Text.isEmpty() && found(term.Text)) == term.Negated)
            return false;
    }
    return true;
}

bool TSearchQuery::MatchesLowered(const QStringList &loweredTargets) const
{
    return MatchesTerms([&loweredTargets](const QString &term) {
        return std::any_of(loweredTargets.begin(), loweredTargets.end(),
            [&term](const QString &target) { return FoundAtWordStart(term, target); });
    });
}

bool TSearchQuery::MatchesJoined(const QString &joined) const
{
    return MatchesTerms([&joined](const QString &term) {
        return !term.contains(TargetEnd) && FoundAtWordStart(term, joined);
    });
}

void TSearchQuery::AppendLowered(QString &joined, QStringView target)
{
    // Names are mostly ASCII, which needs no case tables; lowering maps each
    // character on its own, so pieces lowered apart join to the whole lowered.
    const bool ascii = std::all_of(target.begin(), target.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        joined += target.toString().toLower();
    } else {
        for (const QChar c : target)
            joined += c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c;
    }
    joined += TargetEnd;
}

bool SearchMatches(const QString &query, const QStringList &targets)
{
    QStringList lowered;
    lowered.reserve(targets.size());
    for (const QString &target : targets)
        lowered.append(TSearchQuery::LowerTarget(target));
    return TSearchQuery(query).MatchesLowered(lowered);
}
