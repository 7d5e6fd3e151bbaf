/*
 * Builds the point-position dialog and hooks it into the digitizer. The constructor lays out one
 * row per axis through AddRow. Execute loads the caller's ranges and initial values into the rows
 * and runs the dialog modally. Install registers a factory that creates a new dialog for each
 * request. Each row's buttons read their TRow when clicked, so they write the limits stored by the
 * latest Execute. Accept is checked again on every text change and stays enabled only while both
 * edits parse as numbers.
 */
#include "digitizer/SplinePointPositionSelector.h"

#include "digitizer/EditorValues.h"
#include "digitizer/ScaledImageDecartes.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TScaledImagePointPositionSelector::TScaledImagePointPositionSelector(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Позиция точки"));
    resize(519, 183);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    // Grid rows 0 and 1. AddRow fills the row's four buttons through the reference parameters and
    // returns the edit, which it also keeps in the TRow.
    ValueEditX = AddRow(grid, 0, QStringLiteral("X:"), FRowX, ToLeftX, ToRightX, RestoreInitialX, RoundItX);
    ValueEditY = AddRow(grid, 1, QStringLiteral("Y:"), FRowY, ToLeftY, ToRightY, RestoreInitialY, RoundItY);
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addStretch();
    CancelBtn = new QPushButton(tr("Отменить"), this);
    AcceptBtn = new QPushButton(tr("Принять"), this);
    // Enter in either edit presses Accept. AddRow switches autoDefault off for the row buttons so
    // that none of them takes over that role when it has the focus.
    AcceptBtn->setDefault(true);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(AcceptBtn);
    // Escape and "Отменить" dismiss the dialog without taking the values.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(AcceptBtn, &QPushButton::clicked, this, &QDialog::accept);
}

QLineEdit *TScaledImagePointPositionSelector::AddRow(QGridLayout *grid, int row, const QString &label, TRow &data,
    QPushButton *&toLeft, QPushButton *&toRight, QPushButton *&restore, QPushButton *&round)
{
    grid->addWidget(new QLabel(label, this), row, 0);
    auto *edit = new QLineEdit(this);
    QFont font(QStringLiteral("Courier New"), 15);
    font.setBold(true);
    edit->setFont(font);
    // The dialog watches the edit's focus events so that it can select the text when the edit is
    // entered (see eventFilter).
    edit->installEventFilter(this);
    grid->addWidget(edit, row, 1);
    data.Edit = edit;
    toLeft = new QPushButton(QStringLiteral("|<"), this);
    toRight = new QPushButton(QStringLiteral(">|"), this);
    restore = new QPushButton(tr("восст."), this);
    round = new QPushButton(tr("округл."), this);
    // Columns 2 to 5 hold |<, >|, восст. and округл., in that order; columns 0 and 1 hold the
    // label and the edit.
    int column = 2;
    for (QPushButton *button : { toLeft, toRight, restore, round }) {
        button->setAutoDefault(false);
        grid->addWidget(button, row, column++);
    }
    // The number gets the room; the range buttons need little.
    grid->setColumnStretch(1, 1);
    // Each of these two buttons is sized to its label's width plus 24 pixels of padding.
    for (QPushButton *button : { toLeft, toRight })
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24);
    // Rounding works at the edit's caret: the button must not take the focus
    // (and with it the caret's selection) away from the edit.
    round->setFocusPolicy(Qt::NoFocus);
    // The lambdas hold a reference to the member TRow and read Min, Max or Initial at click time,
    // so they see the values the latest Execute stored. Each value is written as FloatToText gives
    // it.
    connect(toLeft, &QPushButton::clicked, this, [edit, &data] { edit->setText(FloatToText(data.Min)); });
    connect(toRight, &QPushButton::clicked, this, [edit, &data] { edit->setText(FloatToText(data.Max)); });
    connect(restore, &QPushButton::clicked, this, [edit, &data] { edit->setText(FloatToText(data.Initial)); });
    connect(round, &QPushButton::clicked, this, [this, edit] { RoundIt(edit); });
    connect(edit, &QLineEdit::textChanged, this, &TScaledImagePointPositionSelector::UpdateAccept);
    return edit;
}

bool TScaledImagePointPositionSelector::eventFilter(QObject *watched, QEvent *event)
{
    // Each edit selects all its text when entered; after the mouse press
    // that entered it, which would place the caret instead.
    if (event->type() == QEvent::FocusIn)
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    return QDialog::eventFilter(watched, event);
}

void TScaledImagePointPositionSelector::RoundIt(QLineEdit *edit)
{
    // With a selection, the caret counts as the selection's end. After the select-all on entry, a
    // 7-character value gives 7.
    const int caret = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
    // When RoundAtCaret gives no result, the text stays as it is.
    if (const std::optional<QString> rounded = RoundAtCaret(edit->text(), caret))
        edit->setText(*rounded);
}

void TScaledImagePointPositionSelector::UpdateAccept()
{
    // Both edits must parse; a single empty or invalid field disables Accept.
    AcceptBtn->setEnabled(ParseUserNumber(ValueEditX->text()) && ParseUserNumber(ValueEditY->text()));
}

// In each pair of parameters Y comes before X, and maxima come before minima. Install passes the
// request's fields in this same order.
bool TScaledImagePointPositionSelector::Execute(
    double maxY, double minY, double maxX, double minX, double initialY, double initialX)
{
    FRowX.Initial = initialX;
    FRowX.Min = minX;
    FRowX.Max = maxX;
    FRowY.Initial = initialY;
    FRowY.Min = minY;
    FRowY.Max = maxY;
    // The results start at the initial values, so X() and Y() give those values after a cancel.
    FResultX = initialX;
    FResultY = initialY;
    ValueEditX->setText(FloatToText(initialX));
    ValueEditY->setText(FloatToText(initialY));
    // Called directly because setText emits textChanged only when the new text differs from what
    // the edit already held.
    UpdateAccept();
    ValueEditX->setFocus();
    ValueEditX->selectAll();
    if (exec() != QDialog::Accepted)
        return false;
    FResultX = ParseUserNumber(ValueEditX->text()).value_or(0);
    FResultY = ParseUserNumber(ValueEditY->text()).value_or(0);
    return true;
}

TPointPositionDialog TScaledImagePointPositionSelector::Install(QWidget *parent)
{
    // A QPointer, so a parent destroyed after installation leaves the dialog with no owner rather
    // than a dangling parent.
    QPointer<QWidget> owner(parent);
    return SetPointPositionDialog([owner](TPointPositionRequest &request) {
        // Each request gets a new dialog on the stack, destroyed when the lambda returns.
        TScaledImagePointPositionSelector dialog(owner);
        // On cancel the request's X and Y stay untouched, and false tells the caller that nothing
        // was chosen.
        if (!dialog.Execute(request.MaxY, request.MinY, request.MaxX, request.MinX, request.InitialY, request.InitialX))
            return false;
        request.X = dialog.X();
        request.Y = dialog.Y();
        return true;
    });
}
