#pragma once

// Text rules shared by the XML tree, its dictionary and its loader: one case
// folding behind every case-insensitive comparison, and trimming.

#include <QString>
#include <QStringView>

#include <cstdint>

namespace XMLDetail {

// Unicode simple case folding of one code point; the one rule behind every
// case-insensitive comparison here, so that the dictionary's hash index and its
// linear comparison always agree.
inline char32_t Fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// Next code point of s at i (a lone surrogate stands for itself).
inline char32_t NextCodePoint(QStringView s, qsizetype &i)
{
    const char16_t c = s[i++].unicode();
    if (QChar::isHighSurrogate(c) && i < s.size() && QChar::isLowSurrogate(s[i].unicode()))
        return QChar::surrogateToUcs4(c, s[i++].unicode());
    return c;
}

// Equal without regard to case by the folding above.
bool SameTextW(QStringView a, QStringView b);
// The folded form of s: equal folded keys are equal names without regard to case.
QString FoldKey(QStringView s);

// Characters up to U+0020 removed at both ends.
inline QStringView TrimW(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.sliced(b, e - b);
}

// Large attribute sets (hostile input) would make every insertion a linear scan;
// past this size a hash of the folded keys keeps loading linear.
constexpr int HashIndexThreshold = 16;

// Decodes the five references in s[0, n) in place (the result is never longer)
// and returns the new length.
qsizetype DecodeInPlace(char16_t *s, qsizetype n);
// A signed decimal 32-bit integer, optional sign, nothing else.
bool TryStrToInt32(QStringView text, int32_t &value);

} // namespace XMLDetail
