#pragma once

// The series editor of the comparison chart ("Редактор серий"): the drawn
// series' title and colour, applied as they change, and its removal.

#include <QDialog>
#include <QPointer>

#include <functional>

class QAbstractSeries;
class QComboBox;
class QLineEdit;
class QPushButton;
class QXYSeries;

class TSeriesEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TSeriesEditor(QWidget *owner = nullptr);

    // Puts its top-left corner at the screen point and edits the series modally.
    void Execute(QXYSeries *series, int screenX, int screenY);

    // The question before a removal: true for Yes.
    std::function<bool(const QString &title, const QString &text)> AskYesNo;

    QLineEdit *editCaption = nullptr;
    QComboBox *SerieColor = nullptr;
    QPushButton *RemoveBtn = nullptr;
    QPushButton *OkBtn = nullptr;

private:
    void ShowColor(const QColor &color);

    QPointer<QXYSeries> FSeries;
    bool FLoading = false;
};
