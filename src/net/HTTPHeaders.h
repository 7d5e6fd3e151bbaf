#pragma once

// Header lists: lines of "Name: value", looked up by name without regard to
// case, and the table of header names addressed by position.

#include <QByteArray>
#include <QList>

class THeaderStrings : public QList<QByteArray>
{
public:
    // The value of the first line named name; empty when there is none.
    QByteArray HeaderValue(const QByteArray &name) const;
    // Replaces the line named name by "name: value", or appends it.
    void SetHeader(const QByteArray &name, const QByteArray &value);
    // The same with the name at a 1-based position of HeaderNames.
    QByteArray HeaderByIndex(int index) const;
    void SetHeaderByIndex(int index, const QByteArray &value);
    // The lines joined with CR LF, blanks at both ends trimmed.
    QByteArray Text() const;
    // Takes raw header lines (CR LF or LF), empty lines dropped.
    void SetText(const QByteArray &text);

private:
    qsizetype IndexOfHeader(const QByteArray &name) const;
};

class THTTPCustomHeaders : public THeaderStrings { };
class THTTPGeneralHeaders : public THTTPCustomHeaders { };
class THTTPRequestHeaders : public THTTPGeneralHeaders { };
class THTTPResponseHeaders : public THTTPGeneralHeaders { };

// The 59 header names, positions 1 to 59; an empty name outside.
QByteArray HeaderName(int index);

enum : int {
    hiAccept = 1,
    hiAcceptCharset = 2,
    hiAcceptEncoding = 3,
    hiAcceptLanguage = 4,
    hiContentType = 20,
    hiUserAgent = 53,
};
