/*
 * Decides which files under a folder go into a container and how each is stored. TPackRules keeps
 * glob rules in the order added, and PackingFor returns the method of the first rule whose glob
 * matches. Matching splits glob and path at "/", case-folds both and compares them component by
 * component. Once a manifest is added, unmatched paths are left out instead of stored plain.
 */
#include "quarvel-pack/PackRules.h"

#include "app/Exceptions.h"
#include "app/FileTools.h"

#include <QStringDecoder>

#include <string>

namespace {

// Works on UCS-4 code points, so a surrogate pair folds and compares as one character and "?"
// consumes a whole code point.
std::u32string FoldedCodePoints(QStringView text)
{
    std::u32string folded;
    folded.reserve(size_t(text.size()));
    for (const char32_t c : text.toUcs4())
        folded.push_back(QChar::toCaseFolded(c));
    return folded;
}

// One path component against one glob component (neither holds a "/").
bool ComponentMatches(const std::u32string &glob, const std::u32string &name)
{
    constexpr size_t None = std::u32string::npos;
    // star is the glob position of the last "*" seen, resume the name position it has absorbed up
    // to; for "a*c" against "abbc" the "*" first takes nothing, then "b", then "bb", until "c"
    // meets "c".
    size_t g = 0, n = 0, star = None, resume = 0;
    while (n < name.size()) {
        if (g < glob.size() && (glob[g] == U'?' || (glob[g] != U'*' && glob[g] == name[n]))) {
            ++g;
            ++n;
        } else if (g < glob.size() && glob[g] == U'*') {
            star = g++;
            resume = n;
        } else if (star != None) {
            // Let the last "*" take one more character and try again.
            g = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Trailing "*" match the empty rest, so "abc*" matches "abc".
    while (g < glob.size() && glob[g] == U'*')
        ++g;
    return g == glob.size();
}

} // namespace

bool PackGlobMatches(QStringView glob, QStringView path)
{
    // As no wildcard crosses a "/", the n-th components must match each other.
    const auto globParts = glob.split(u'/');
    const auto pathParts = path.split(u'/');
    // Differing component counts never match, so "*" does not match "sub/file".
    if (globParts.size() != pathParts.size())
        return false;
    for (qsizetype i = 0; i < globParts.size(); ++i)
        if (!ComponentMatches(FoldedCodePoints(globParts[i]), FoldedCodePoints(pathParts[i])))
            return false;
    return true;
}

std::optional<TCellPacking> PackingByName(QStringView name)
{
    if (name == u"plain")
        return TCellPacking::Plain;
    if (name == u"plain-ansi")
        return TCellPacking::AnsiName;
    if (name == u"zlib")
        return TCellPacking::Zlib;
    if (name == u"lzw")
        return TCellPacking::LZW;
    return std::nullopt;
}

void TPackRules::Add(const QString &glob, TCellPacking packing)
{
    FRules.append({ glob, packing });
}

void TPackRules::AddManifest(const QString &fileName)
{
    const QByteArray bytes = ReadFileBytesW(fileName);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw Exception(QStringLiteral("\"%1\": not UTF-8 text").arg(fileName));
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // simplified() collapses runs of blanks and tabs into one space, so "GLOB   zlib" still
        // splits into exactly two parts.
        const QStringList parts = line.simplified().split(u' ');
        // Too few or too many fields and an unknown method name give the same error; the reported
        // line number is 1-based.
        const std::optional<TCellPacking> packing = parts.size() == 2 ? PackingByName(parts[1]) : std::nullopt;
        if (!packing)
            throw Exception(
                QStringLiteral("\"%1\" line %2: expected a glob and plain, plain-ansi, zlib or lzw, found \"%3\"")
                    .arg(fileName)
                    .arg(i + 1)
                    .arg(line));
        Add(parts[0], *packing);
    }
    // Set even when the manifest holds no rules, which then leaves every file out.
    FLeaveOutUnmatched = true;
}

std::optional<TCellPacking> TPackRules::PackingFor(QStringView relativePath) const
{
    // Earlier rules override later ones, manifest lines counting in file order.
    for (const TRule &rule : FRules)
        if (PackGlobMatches(rule.Glob, relativePath))
            return rule.Packing;
    if (FLeaveOutUnmatched)
        return std::nullopt;
    return TCellPacking::Plain;
}
