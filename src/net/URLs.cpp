/*
 * Resolves a redirect's Location value against the requested URL by byte-string searches. Absolute
 * references, fragments and script links pass through unchanged, and every other reference is
 * joined to base's scheme, host or folder.
 */
#include "net/URLs.h"

namespace {

bool StartsWithNoCase(const QByteArray &text, const QByteArray &prefix)
{
    return text.size() >= prefix.size() && text.left(prefix.size()).toLower() == prefix;
}

// Where the path of url starts (the "/" after "//host"), -1 without one;
// hostEnd is where the host part ends.
qsizetype PathStart(const QByteArray &url)
{
    const qsizetype slashes = url.indexOf("//");
    if (slashes < 0)
        return -1;
    return url.indexOf('/', slashes + 2);
}

} // namespace

QByteArray ResolveURL(const QByteArray &base, const QByteArray &ref)
{
    // A single leading "/" is ignored for this test, so "/#top" and "/javascript:x" are also
    // returned unchanged.
    const QByteArray bare = ref.startsWith('/') && !ref.startsWith("//") ? ref.mid(1) : ref;
    if (bare.startsWith('#') || StartsWithNoCase(bare, "javascript:") || ref.contains("://"))
        return ref;
    if (ref.isEmpty() || base.isEmpty())
        return base + ref;
    if (ref.startsWith("//")) {
        const qsizetype slashes = base.indexOf("//");
        return slashes < 0 ? ref : base.left(slashes) + ref;
    }
    if (ref.startsWith('/')) {
        if (!base.contains("//") || ref.indexOf("//", 1) >= 0)
            return ref;
        const qsizetype path = PathStart(base);
        const QByteArray root = path < 0 ? base + '/' : base.left(path + 1);
        return root + ref.mid(1);
    }
    // A relative path: against base's folder.
    QByteArray folder;
    const qsizetype lastSlash = base.lastIndexOf('/');
    const qsizetype scheme = base.indexOf("://");
    if (lastSlash < 0 || (scheme >= 0 && lastSlash <= scheme + 2))
        folder = base + '/';
    else
        folder = base.left(lastSlash + 1);
    const qsizetype root = PathStart(folder); // "../" never climbs above it
    QByteArray rest = ref;
    while (rest.startsWith("../")) {
        rest = rest.mid(3);
        const qsizetype end = folder.size() - 1; // the folder's closing "/"
        const qsizetype previous = folder.lastIndexOf('/', end - 1);
        if (previous >= 0 && previous >= root && (root >= 0 || previous > scheme + 2))
            folder.truncate(previous + 1);
    }
    if (rest.startsWith("./"))
        rest = rest.mid(2);
    return folder + rest;
}
