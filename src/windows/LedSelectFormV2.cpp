/*
 * The modal LED picker: a filter line over a TLedSelectorView grid whose layout TLedSelectorModel
 * works out, plus a context menu that adds, renames and deletes personal-list entries. Each change
 * of the filter text or of the usable width goes through BuildView, which rebuilds the model's
 * rows and tells the view which row to put at the top. The dialog ends with accept when a table
 * entry gets focus, or on Return when exactly one entry passed the filter; ChosenFamily and
 * ChosenBin then hold the pick. Every personal-list change runs through ChangeMyList, which
 * reports the error and reloads the content.
 */
#include "windows/LedSelectFormV2.h"

#include "app/Exceptions.h"
#include "app/UserMessages.h"
#include "library/QuarvelLibrary.h"
#include "model/LEDClass.h"
#include "windows/LedSelectorView.h"
#include "windows/MyLedsContainer.h"
#include "windows/QVMainFormV2.h"

#include <QAction>
#include <QCoreApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

// Set by the first constructor that finds it null and cleared only by that same object's
// destructor.
TLEDSelectorFormV2 *LEDSelectorFormV2 = nullptr;

namespace {

// An accepted dialog returns its text even when it is empty; only a cancel gives nullopt.
std::optional<QString> DefaultAskText(QWidget *owner, const QString &title, const QString &prompt, const QString &text)
{
    QInputDialog box(owner);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(text);
    box.setMinimumWidth(360); // room for the title
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QCoreApplication::translate("LedSelectFormV2", "Отмена"));
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

} // namespace

TLEDSelectorFormV2::TLEDSelectorFormV2(QWidget *owner)
    : QDialog(owner)
    , AskYesNo([this](const QString &title, const QString &text) {
        // The program's questions look alike: the main window asks them.
        if (QuarvelForm)
            return QuarvelForm->AskYesNo(title, text);
        // Without a main window, a standard Yes/No box owned by this dialog asks instead.
        return QMessageBox::question(this, title, text) == QMessageBox::Yes;
    })
    , AskText([this](const QString &title, const QString &prompt, const QString &text) {
        return DefaultAskText(this, title, prompt, text);
    })
{
    // A second selector leaves the global pointing at the first one.
    if (!LEDSelectorFormV2)
        LEDSelectorFormV2 = this;
    setObjectName(QStringLiteral("LEDSelectorFormV2"));
    setWindowTitle(QStringLiteral("..."));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(799, 497);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterEdit->setFixedHeight(21);
    FilterEdit->installEventFilter(this);
    layout->addWidget(FilterEdit);
    Table = new TLedSelectorView(FModel, this);
    Table->setObjectName(QStringLiteral("Table"));
    Table->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(Table);

    PopupMenu1 = new QMenu(this);
    miAdd = PopupMenu1->addAction(QCoreApplication::translate("LedSelectFormV2", "Добавить"));
    miAdd->setStatusTip(QCoreApplication::translate("LedSelectFormV2", "Добавление выбранного в основном окне светодиода"));
    miAdd->setToolTip(miAdd->statusTip());
    PopupMenu1->setToolTipsVisible(true);
    miRename = PopupMenu1->addAction(QCoreApplication::translate("LedSelectFormV2", "Переименовать"));
    miDelete = PopupMenu1->addAction(QCoreApplication::translate("LedSelectFormV2", "Удалить"));

    // Every keystroke rebuilds the layout, so SingleMatchFamily always reflects the current filter
    // text.
    connect(FilterEdit, &QLineEdit::textChanged, this, [this] { BuildView(); });
    connect(FilterEdit, &QLineEdit::returnPressed, this, &TLEDSelectorFormV2::FilterEditReturn);
    connect(Table, &TLedSelectorView::EntryFocused, this, &TLEDSelectorFormV2::TableEntryFocused);
    connect(Table, &TLedSelectorView::UsableWidthChanged, this, [this] { BuildView(); });
    connect(Table, &QWidget::customContextMenuRequested, this, &TLEDSelectorFormV2::PopupMenu1Popup);
    connect(miAdd, &QAction::triggered, this, &TLEDSelectorFormV2::miAddClick);
    connect(miRename, &QAction::triggered, this, &TLEDSelectorFormV2::miRenameClick);
    connect(miDelete, &QAction::triggered, this, &TLEDSelectorFormV2::miDeleteClick);

    // This must come last: BuildView dereferences FilterEdit and Table, so both widgets have to
    // exist first.
    LoadContent();
}

TLEDSelectorFormV2::~TLEDSelectorFormV2()
{
    if (LEDSelectorFormV2 == this)
        LEDSelectorFormV2 = nullptr;
}

// FLocateChosen makes every later build scroll to this LED's entry rather than keep the current
// top row. After a cancel, ChosenFamily and ChosenBin still hold the handed-in LED's values.
bool TLEDSelectorFormV2::PickLED(const TLED &led)
{
    ChosenFamily = led.Name();
    ChosenBin = led.BinName();
    FLocateChosen = true;
    return exec() == QDialog::Accepted;
}

void TLEDSelectorFormV2::LoadContent()
{
    FModel.Load(GlobalLibrary, MyLedsList);
    BuildView();
}

// Ident is looked up so that an LED handed in under another of its names still matches library
// entries, which carry the library's identifier. TopRow is read only after a first build, because
// before that the table's top row does not belong to these rows.
void TLEDSelectorFormV2::BuildView()
{
    TLedSelectorModel::TLocate locate;
    locate.Chosen = FLocateChosen;
    locate.Family = ChosenFamily;
    locate.Bin = ChosenBin;
    if (const TLedData *data = GlobalLibrary ? GlobalLibrary->FindLED(ChosenFamily) : nullptr)
        locate.Ident = data->Id;
    locate.TopRow = FModel.ViewBuilt() ? Table->TopRow() : -1;
    Table->ModelRebuilt(FModel.Build(FilterEdit->text(), Table->UsableWidth(), locate));
}

// Rebuilding on show lays the grid out for the width the dialog actually has once it is visible.
void TLEDSelectorFormV2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FilterEdit->setFocus();
    BuildView();
}

// Returning true consumes the Down key, so the line edit never handles it.
bool TLEDSelectorFormV2::eventFilter(QObject *watched, QEvent *event)
{
    // Down from the filter goes on to the list without picking anything yet.
    if (watched == FilterEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        Table->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Giving focus to an entry is the pick itself. A library entry brings an empty bin with it.
void TLEDSelectorFormV2::TableEntryFocused(const TSelectorItem &item)
{
    ChosenFamily = item.Family;
    ChosenBin = item.Bin;
    accept();
}

// Does nothing unless exactly one entry passed the filter at the last Build.
void TLEDSelectorFormV2::FilterEditReturn()
{
    if (FModel.SingleMatchFamily().isEmpty())
        return;
    ChosenFamily = FModel.SingleMatchFamily();
    ChosenBin = FModel.SingleMatchBin();
    accept();
}

// FMenuRow comes from the last popup, and only a personal-list row yields an entry; headers and
// library rows give null.
const TSelectorItem *TLEDSelectorFormV2::MenuEntry() const
{
    if (FMenuRow < 0 || FMenuRow >= int(FModel.Rows().size())
        || FModel.Rows()[std::size_t(FMenuRow)].Kind != TSelectorRow::MyListEntry)
        return nullptr;
    return FModel.ItemAt(FMenuRow, 0);
}

// The row is stored before the checks, because MenuEntry reads it. Add needs both a family and a
// bin, so it stays disabled after a library entry was picked, since those have no bin.
void TLEDSelectorFormV2::PopupMenu1Popup(const QPoint &pos)
{
    FMenuRow = Table->RowAtPoint(pos);
    miAdd->setEnabled(MyLedsList && !ChosenFamily.isEmpty() && !ChosenBin.isEmpty());
    miRename->setEnabled(MyLedsList && MenuEntry());
    miDelete->setEnabled(MyLedsList && MenuEntry());
    PopupMenu1->popup(Table->viewport()->mapToGlobal(pos));
}

// Only Exception is caught; any other exception skips the reload. After a success or a reported
// error, the view is rebuilt from the list as it now stands.
void TLEDSelectorFormV2::ChangeMyList(const std::function<void()> &change)
{
    try {
        change();
    } catch (const Exception &error) {
        ShowUserMessage(error.Message());
    }
    LoadContent();
}

void TLEDSelectorFormV2::miAddClick()
{
    if (!MyLedsList)
        return;
    // The suggested name is the family and bin separated by a space.
    const std::optional<QString> caption = AskText(
        QCoreApplication::translate("LedSelectFormV2", "Сохранение диода"), QCoreApplication::translate("LedSelectFormV2", "Укажите имя"), ChosenFamily + QLatin1Char(' ') + ChosenBin);
    if (caption)
        ChangeMyList([&] { MyLedsList->Add(*caption, ChosenFamily, ChosenBin); });
}

void TLEDSelectorFormV2::miRenameClick()
{
    const TSelectorItem *entry = MenuEntry();
    if (!MyLedsList || !entry)
        return;
    const QString old = entry->Caption;
    const std::optional<QString> caption
        = AskText(QCoreApplication::translate("LedSelectFormV2", "Переименование"), QCoreApplication::translate("LedSelectFormV2", "Укажите имя"), old);
    // A cancel or an unchanged name changes nothing. The entry is found again by its old caption.
    if (caption && *caption != old)
        ChangeMyList([&] { MyLedsList->Rename(MyLedsList->IdOfCaption(old), *caption); });
}

void TLEDSelectorFormV2::miDeleteClick()
{
    const TSelectorItem *entry = MenuEntry();
    if (!MyLedsList || !entry)
        return;
    const QString caption = entry->Caption;
    // Deletion happens only when the user confirms; the entry is found by its caption.
    if (AskYesNo(
            QCoreApplication::translate("LedSelectFormV2", "Подтверждение"), QCoreApplication::translate("LedSelectFormV2", "Действительно удалить ") + caption + QLatin1Char('?')))
        ChangeMyList([&] { MyLedsList->Delete(MyLedsList->IdOfCaption(caption)); });
}
