/*
 * Keeps HTTP headers as raw "Name: value" lines in a list, found by a case-blind match on the
 * prefix "name:". The index methods turn a 1-based position into a name from a fixed table and
 * then reuse the name-based methods. SetHeader rewrites the first matching line in place or
 * appends one, so the order of the lines is kept.
 */
#include "net/HTTPHeaders.h"

#include <array>

namespace {

const std::array<const char *, 59> Names = { "Accept", "Accept-Charset", "Accept-Encoding", "Accept-Language",
    "Accept-Ranges", "Age", "Allow", "Alternates", "Authorization", "Cache-Control", "Connection", "Content-Base",
    "Content-Disposition", "Content-Encoding", "Content-Language", "Content-Length", "Content-Location",
    "Content-MD5", "Content-Range", "Content-Type", "Content-Version", "Date", "Derived-From", "ETag", "Expect",
    "Expires", "From", "Host", "If-Match", "If-Modified-Since", "If-None-Match", "If-Range", "If-Unmodified-Since",
    "Last-Modified", "Link", "Location", "Max-Forwards", "MIME-Version", "Pragma", "Proxy-Authenticate",
    "Proxy-Authorization", "Public", "Range", "Referer", "Retry-After", "Server", "Title", "TE", "Trailer",
    "Transfer-Encoding", "Upgrade", "URI", "User-Agent", "Vary", "Via", "Warning", "WWW-Authenticate", "Cookie",
    "Set-Cookie" };

} // namespace

QByteArray HeaderName(int index)
{
    // Position 20 reads Names[19], "Content-Type". Positions 0, below 0 and above 59 give an empty
    // name, which the index methods treat as no header.
    return index >= 1 && index <= int(Names.size()) ? QByteArray(Names[size_t(index - 1)]) : QByteArray();
}

qsizetype THeaderStrings::IndexOfHeader(const QByteArray &name) const
{
    // The colon is part of the match, so "Host" does not find "Hostname: x", and a line with a
    // space before its colon is never found.
    const QByteArray prefix = name.toLower() + ':';
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i).size() >= prefix.size() && at(i).left(prefix.size()).toLower() == prefix)
            return i;
    return -1;
}

QByteArray THeaderStrings::HeaderValue(const QByteArray &name) const
{
    const qsizetype i = IndexOfHeader(name);
    // Skips the name and its colon by the length of the asked name, which equals the matched
    // prefix: "Content-Type:  text/html " gives "text/html".
    return i < 0 ? QByteArray() : at(i).mid(name.size() + 1).trimmed();
}

void THeaderStrings::SetHeader(const QByteArray &name, const QByteArray &value)
{
    const QByteArray line = name + ": " + value;
    const qsizetype i = IndexOfHeader(name);
    if (i < 0)
        append(line);
    else
        replace(i, line);
}

QByteArray THeaderStrings::HeaderByIndex(int index) const
{
    const QByteArray name = HeaderName(index);
    return name.isEmpty() ? QByteArray() : HeaderValue(name);
}

void THeaderStrings::SetHeaderByIndex(int index, const QByteArray &value)
{
    const QByteArray name = HeaderName(index);
    if (!name.isEmpty())
        SetHeader(name, value);
}

QByteArray THeaderStrings::Text() const
{
    return join("\r\n").trimmed();
}

void THeaderStrings::SetText(const QByteArray &text)
{
    clear();
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
        if (!trimmed.trimmed().isEmpty())
            append(trimmed);
    }
}
