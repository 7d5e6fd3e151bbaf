#pragma once

// The save dialog of the chart windows: a file name for a picture or for the
// data, asking before an overwrite. Replaceable, so that tests name the file.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct TSaveFileRequest
{
    QString DefaultName; // without the folder
    QStringList Filters; // "PNG (*.png)", ...
    QString DefaultExtension; // added to a name typed without one
};

using TSaveFileDialog = std::function<QString(QWidget *owner, const TSaveFileRequest &request)>;

// The chosen file's path, or an empty string when the user cancels.
QString AskSaveFileName(QWidget *owner, const TSaveFileRequest &request);
// Replaces the dialog (an empty function restores the real one); returns the previous one.
TSaveFileDialog SetSaveFileDialog(TSaveFileDialog dialog);
