/*
 * Turns an LED's data check into report lines and writes them into a text document.
 * BuildCheckReport binds the LED to the name and lets CheckData call back once per line and once
 * per section title, in the order the check runs. WriteCheckReport lays the lines out as one block
 * each.
 */
#include "windows/LedCheckReport.h"

#include <QColor>
#include <QFont>
#include <QTextCursor>
#include <QTextDocument>

QList<TCheckReportLine> BuildCheckReport(TAppLED &led, const QString &name)
{
    QList<TCheckReportLine> lines;
    if (name.isEmpty())
        return lines;
    // The LED is bound to the name before the check, so the check runs on that record.
    led.SetFamily(name);
    led.CheckData(
        [&](const QString &text, TCheckSeverity severity) {
            lines.append({ false, text, severity });
        },
        [&](const QString &title) {
            lines.append({ true, title, csOk });
        });
    return lines;
}

QRgb CheckSeverityColor(TCheckSeverity severity, QRgb normal)
{
    switch (severity) {
    case csOk:
        return qRgb(0x00, 0x80, 0x00);
    case csWarning:
        return qRgb(0xFF, 0x80, 0x40);
    case csError:
    case csFatal:
        return qRgb(0xFF, 0x00, 0x00);
    default:
        return normal;
    }
}

void WriteCheckReport(QTextDocument &document, const QList<TCheckReportLine> &lines, QRgb normal)
{
    document.clear();
    QTextCursor cursor(&document);
    for (const TCheckReportLine &line : lines) {
        QTextCharFormat format;
        if (line.Section) {
            // The document is empty only before the first entry, so only the first heading gets no
            // blank line above it.
            if (!document.isEmpty())
                cursor.insertBlock();
            format.setForeground(QColor(normal));
            format.setFontUnderline(true);
            cursor.insertText(line.Text, format);
        } else {
            format.setForeground(QColor(CheckSeverityColor(line.Severity, normal)));
            format.setFontWeight(line.Severity == csFatal ? QFont::Bold : QFont::Normal);
            cursor.insertText(QStringLiteral(" - ") + line.Text, format);
        }
        // Each entry ends with a new block in default formats, so the next entry does not start
        // with this one's colour or underline.
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
}
