#pragma once

// The add dialog of the comparison window ("Добавить диод(ы)"): how many LEDs
// in parallel, and the label they are shown under.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TLED;

class TAddToGraphs : public QDialog
{
    Q_OBJECT
public:
    explicit TAddToGraphs(QWidget *owner = nullptr);

    // Fills the fields for the LED ("1", its name and bin) without showing.
    void Prepare(const TLED &led);
    // Prepare, then modal: whether it was accepted. Count and Label hold the
    // answer after an accepted dialog.
    bool Execute(const TLED &led);

    int Count() const { return FCount; }
    const QString &Label() const { return FLabel; }

    QComboBox *cntCombo = nullptr;
    QLineEdit *LabelEdit = nullptr;
    QPushButton *OkBtn = nullptr;
    QPushButton *Button2 = nullptr;

private:
    void UpdateOk();

    int FCount = 0;
    QString FLabel;
};
