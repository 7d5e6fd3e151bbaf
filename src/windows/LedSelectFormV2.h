#pragma once

// The LED selector: the modal window in which the user picks the LED type (and,
// from the personal list, the bin) the main window works with, and edits the
// personal list. What it shows is worked out by TLedSelectorModel; the list
// itself is TLedSelectorView.

#include "windows/LedSelectorModel.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QMenu;
class TLED;
class TLedSelectorView;

class TLEDSelectorFormV2 : public QDialog
{
    Q_OBJECT
public:
    explicit TLEDSelectorFormV2(QWidget *owner = nullptr);
    ~TLEDSelectorFormV2() override;

    // Shows the window modally on the LED's entry; true when the user picked
    // one (ChosenFamily, ChosenBin).
    bool PickLED(const TLED &led);

    QString ChosenFamily;
    QString ChosenBin;

    // Questions to the user; the defaults show boxes. Tests answer them.
    std::function<bool(const QString &title, const QString &text)> AskYesNo;
    // The text entered, or nothing when the user cancelled.
    std::function<std::optional<QString>(const QString &title, const QString &prompt, const QString &text)> AskText;

    const TLedSelectorModel &Model() const { return FModel; }
    // Reads the personal list and the library anew and rebuilds the view.
    void LoadContent();
    // Lays the view out for the filter and the width.
    void BuildView();

    QLineEdit *FilterEdit = nullptr;
    TLedSelectorView *Table = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *miAdd = nullptr;
    QAction *miRename = nullptr;
    QAction *miDelete = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TableEntryFocused(const TSelectorItem &item);
    void FilterEditReturn();
    void PopupMenu1Popup(const QPoint &pos);
    void miAddClick();
    void miRenameClick();
    void miDeleteClick();
    // The personal entry of the row the menu opened on; null for another row.
    const TSelectorItem *MenuEntry() const;
    // Runs a change of the personal list, showing its error; reloads after it.
    void ChangeMyList(const std::function<void()> &change);

    TLedSelectorModel FModel;
    bool FLocateChosen = false;
    int FMenuRow = -1;
};

// The selector of the program once made; null before and after.
extern TLEDSelectorFormV2 *LEDSelectorFormV2;
