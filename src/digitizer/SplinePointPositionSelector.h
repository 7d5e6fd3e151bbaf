#pragma once

// "Позиция точки": the dialog in which the user types a marker's x and y,
// with buttons for the ends of the box's ranges, the initial value and
// rounding at the caret. The numbers are kept as doubles from the caller to
// the results.

#include "digitizer/ScaledImageDecartes.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TScaledImagePointPositionSelector : public QDialog
{
    Q_OBJECT

public:
    explicit TScaledImagePointPositionSelector(QWidget *parent = nullptr);

    // Shows the dialog modally; true when the user accepted. X and Y then
    // hold the accepted values.
    bool Execute(double maxY, double minY, double maxX, double minX, double initialY, double initialX);
    double X() const { return FResultX; }
    double Y() const { return FResultY; }

    // Makes the digitizer controls open this dialog for a marker typed on,
    // with `parent` as its owner. Returns the dialog installed before.
    static TPointPositionDialog Install(QWidget *parent);

    QLineEdit *ValueEditX = nullptr;
    QLineEdit *ValueEditY = nullptr;
    QPushButton *ToLeftX = nullptr;
    QPushButton *ToRightX = nullptr;
    QPushButton *RestoreInitialX = nullptr;
    QPushButton *RoundItX = nullptr;
    QPushButton *ToLeftY = nullptr;
    QPushButton *ToRightY = nullptr;
    QPushButton *RestoreInitialY = nullptr;
    QPushButton *RoundItY = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *AcceptBtn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TRow
    {
        QLineEdit *Edit;
        double Initial = 0;
        double Min = 0;
        double Max = 0;
    };
    QLineEdit *AddRow(class QGridLayout *grid, int row, const QString &label, TRow &data, QPushButton *&toLeft,
        QPushButton *&toRight, QPushButton *&restore, QPushButton *&round);
    void RoundIt(QLineEdit *edit);
    void UpdateAccept();

    TRow FRowX {};
    TRow FRowY {};
    double FResultX = 0;
    double FResultY = 0;
};
