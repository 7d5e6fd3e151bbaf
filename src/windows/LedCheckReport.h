#pragma once

// The LED check report as the check window shows it, kept apart from the
// window: the report's sections and lines collected from the LED's data check,
// and the rich text that shows them (headings underlined, after an empty line
// unless first; lines coloured by severity, fatal ones bold).

#include "model/LedClassApp.h"

#include <QList>
#include <QRgb>
#include <QString>

class QTextDocument;

struct TCheckReportLine
{
    bool Section = false; // a heading; otherwise a line of the report
    QString Text;
    TCheckSeverity Severity = csOk;

    bool operator==(const TCheckReportLine &other) const = default;
};

// The report of the LED named `name` (empty when there is none), run on `led`,
// which is bound to that name first.
QList<TCheckReportLine> BuildCheckReport(TAppLED &led, const QString &name);

// The colour of a line of that severity; `normal` for none of them.
QRgb CheckSeverityColor(TCheckSeverity severity, QRgb normal);

// Replaces the document's text with the report; `normal` is the text colour
// of the box that shows it.
void WriteCheckReport(QTextDocument &document, const QList<TCheckReportLine> &lines, QRgb normal);
