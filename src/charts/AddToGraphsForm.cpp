/*
 * Builds the modal add dialog and keeps its OK button in step with the two fields. Both field
 * signals and Prepare run UpdateOk, which enables OK only when AcceptedAddCount accepts the
 * current count text and label. The OK click checks again and only then stores the count and label
 * and accepts. Execute fills the fields through Prepare, focuses the label and runs the dialog,
 * and callers read Count and Label after it returns true.
 */
#include "charts/AddToGraphsForm.h"

#include "charts/GraphsModel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TAddToGraphs::TAddToGraphs(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("AddToGraphs"));
    setWindowTitle(QCoreApplication::translate("AddToGraphsForm", "Добавить диод(ы)"));
    resize(336, 103);

    cntCombo = new QComboBox(this);
    cntCombo->setEditable(true);
    // The field stays editable for counts beyond the list, while NoInsert keeps typed values out
    // of the item list.
    cntCombo->setInsertPolicy(QComboBox::NoInsert);
    cntCombo->setToolTip(QCoreApplication::translate("AddToGraphsForm", "Количество параллельно включенных светодиодов"));
    // Offers 1 to 7 as ready choices; whether another typed count is taken depends only on
    // AcceptedAddCount.
    for (int k = 1; k <= 7; ++k)
        cntCombo->addItem(QString::number(k));
    LabelEdit = new QLineEdit(this);
    LabelEdit->setToolTip(QCoreApplication::translate("AddToGraphsForm", "Имя, под которым они будут показаны на графике"));
    OkBtn = new QPushButton(QCoreApplication::translate("AddToGraphsForm", "Принять"), this);
    OkBtn->setDefault(true);
    Button2 = new QPushButton(QCoreApplication::translate("AddToGraphsForm", "Отмена"), this);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QCoreApplication::translate("AddToGraphsForm", "кол-во"), this), 0, 0);
    grid->addWidget(new QLabel(QCoreApplication::translate("AddToGraphsForm", "под именем"), this), 0, 2);
    grid->addWidget(cntCombo, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("x"), this), 1, 1);
    grid->addWidget(LabelEdit, 1, 2);
    grid->addWidget(new QLabel(QCoreApplication::translate("AddToGraphsForm", "(параллельно)"), this), 2, 0);
    grid->setColumnStretch(2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(Button2);
    auto *column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(buttons);

    connect(cntCombo, &QComboBox::editTextChanged, this, &TAddToGraphs::UpdateOk);
    connect(LabelEdit, &QLineEdit::textChanged, this, &TAddToGraphs::UpdateOk);
    // The count and label are stored only here, so after a rejected dialog they keep the previous
    // accepted answer, or 0 and an empty label.
    connect(OkBtn, &QPushButton::clicked, this, [this] {
        // Enter in a field reaches here with the button disabled too.
        const std::optional<int> count = AcceptedAddCount(cntCombo->currentText(), LabelEdit->text());
        if (!count)
            return;
        FCount = *count;
        FLabel = LabelEdit->text();
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TAddToGraphs::Prepare(const TLED &led)
{
    cntCombo->setCurrentIndex(0);
    // Sets the edit text explicitly after choosing the first item, so the field reads "1" even
    // after the user typed something else.
    cntCombo->setEditText(QStringLiteral("1"));
    LabelEdit->setText(DefaultAddLabel(led));
    // Called directly so the button matches the new texts whatever signals the setters emitted.
    UpdateOk();
}

bool TAddToGraphs::Execute(const TLED &led)
{
    Prepare(led);
    LabelEdit->setFocus();
    return exec() == QDialog::Accepted;
}

void TAddToGraphs::UpdateOk()
{
    // The count text and label are passed exactly as they stand in the fields.
    OkBtn->setEnabled(AcceptedAddCount(cntCombo->currentText(), LabelEdit->text()).has_value());
}
