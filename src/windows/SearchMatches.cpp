#include "windows/SearchMatches.h"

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

bool TSearchQuery::MatchesLowered(const QStringList &loweredTargets) const
{
    if (FEmpty)
        return false;
    for (const TTerm &term : FTerms) {
        bool found = false;
        if (!term.Text.isEmpty()) {
            for (const QString &target : loweredTargets) {
                if (FoundAtWordStart(term.Text, target)) {
                    found = true;
                    break;
                }
            }
        }
        if (found == term.Negated)
            return false;
    }
    return true;
}

bool SearchMatches(const QString &query, const QStringList &targets)
{
    QStringList lowered;
    lowered.reserve(targets.size());
    for (const QString &target : targets)
        lowered.append(TSearchQuery::LowerTarget(target));
    return TSearchQuery(query).MatchesLowered(lowered);
}
