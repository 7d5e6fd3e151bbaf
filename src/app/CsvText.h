#pragma once

// CSV fields as spreadsheets read them: quoted, with inner quotes doubled,
// only when they hold a comma, a quote or a line break.

#include <QString>

QString CsvField(const QString &text);
