/*
 * Sends every save-file question through one replaceable function, held in a function-local static
 * that starts as the QFileDialog runner. AskSaveFileName calls whatever is installed, and
 * SetSaveFileDialog swaps it and returns the previous one so that it can be put back later.
 */
#include "charts/SaveFileDialog.h"

#include <QFileDialog>

namespace {

QString RunSaveDialog(QWidget *owner, const TSaveFileRequest &request)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.Filters);
    dialog.setDefaultSuffix(request.DefaultExtension);
    dialog.selectFile(request.DefaultName);
    // QFileDialog asks before overwriting unless told otherwise.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

TSaveFileDialog &Dialog()
{
    static TSaveFileDialog dialog = RunSaveDialog;
    return dialog;
}

} // namespace

QString AskSaveFileName(QWidget *owner, const TSaveFileRequest &request)
{
    return Dialog()(owner, request);
}

TSaveFileDialog SetSaveFileDialog(TSaveFileDialog dialog)
{
    TSaveFileDialog previous = std::move(Dialog());
    // Calling an empty std::function would throw, so an empty argument installs the real runner
    // again.
    Dialog() = dialog ? std::move(dialog) : TSaveFileDialog(RunSaveDialog);
    return previous;
}
