#pragma once

// What the LED summary card shows, kept apart from its window: the sections,
// rows and marks computed on an LED, the number texts and where they align,
// the title's font size, the LED's own tags and the file name proposed for
// saving. The window draws what this gives.

#include <QChar>
#include <QList>
#include <QRgb>
#include <QString>

#include <functional>

class TLED;

enum TCardMark {
    cmNone = 0,
    cmOk = 1, // "+"
    cmDoubt = 2, // "?"
    cmBad = 3, // "!!"
};

struct TCardItem
{
    enum TKind { Section, Row, Gap };
    TKind Kind = Row;
    QString Label; // the section's title for a section
    QString Value;
    TCardMark Mark = cmNone;

    bool operator==(const TCardItem &other) const = default;
};

// The card's rows for an LED bound to its record (SetFamily done). Chooses
// bins and temperatures on the LED as it goes and switches the temperature
// off at the end. Numbers are written with "0.0#".
QList<TCardItem> SummaryCardItems(TLED &led, QChar decimalSeparator);

// "0.0#".
QString CardNumber(double value, QChar decimalSeparator);
// The characters of a value text up to and including its decimal separator
// (the whole text when it has none): that part ends at the alignment line.
QString CardAlignedPart(const QString &value, QChar decimalSeparator);

QString CardMarkText(TCardMark mark);
QRgb CardMarkColor(TCardMark mark);

// The title's font size: base + 5 down to base, the first at which the
// text's one-line width (textWidth) is at most 1.5 times the box width. When
// no size fits the full name and the library name is shorter, the library
// name is tried the same way; when nothing fits, the last text tried at the base size.
struct TCardTitle
{
    QString Text;
    int PointSize = 0;
};
TCardTitle ChooseCardTitle(const QString &fullName, const QString &libraryName, int boxWidth, int baseSize,
    const std::function<int(const QString &text, int pointSize)> &textWidth);

// The card's base font size: the largest from `largest` down to 6 points at
// which every row label fits in `width` (the labels end at a fixed line).
int CardBaseSize(const QList<TCardItem> &items, int width, int largest,
    const std::function<int(const QString &text, int pointSize)> &textWidth);

// The tag indexes listed for the LED itself (implied ones left out), in library order.
QList<int> CardOwnTags(const TLED &led);

// The name proposed for saving: the full name made safe for a file name
// ("/" and the characters file systems refuse become "_") with ".png".
QString CardFileName(const QString &fullName);
