#pragma once

// The LED table, "Сводная таблица параметров светодиодов": every library LED
// in one sortable, filterable table. What it shows and computes is
// LedListModel; this window wires it to the widgets.

#include "conditions/QVConditions.h"
#include "windows/LedListModel.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QStatusBar;
class QTabWidget;
class QTableView;
class TConditionsSelectList;
class TConditionsVisualTree;

class TLedChartForm : public QWidget
{
    Q_OBJECT

public:
    // Loads the rows from the global library at once.
    explicit TLedChartForm(QWidget *owner = nullptr);
    ~TLedChartForm() override;

    // Asked with the LED's identifier when the user picks it (main window's SelectLED).
    std::function<void(const QString &ident)> SelectLED;

    // Shows the window filtered on the tag: a hidden window starts from an
    // empty condition set; the tag is added unless already there.
    void TagClick(int tagIndex);
    // Opens the link with the user's browser without waiting for it.
    static void OpenURL(const QString &link);

    const std::vector<TLedRow> &Rows() const { return FRows; }
    TConditionRoot &Root() { return FRoot; }

    class TTableModel;

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyFilter();
    void SortBy(int column);
    // The order of all rows for the sort, kept so that a filter keystroke
    // does not sort again.
    void Resort();
    void CellClicked(const QModelIndex &index, QPoint pos);
    void UpdateHover(QPoint pos);
    bool OverLink(const QModelIndex &index, QPoint pos) const;
    void RootChanged(TBasicCustomCondition *);
    void FitColumns();
    // The shown columns and the sort, kept across runs.
    void LoadState();
    void SaveState() const;
    // The shown rows in the shown columns and the current order, as CSV.
    QString ShownRowsCsv() const;
    void TableMenu(QPoint pos);

    std::vector<TLedRow> FRows;
    TConditionRoot FRoot;
    TTableModel *FModel = nullptr;
    QTabWidget *Pages = nullptr;
    QWidget *ListSheet = nullptr;
    QWidget *FilterSheet = nullptr;
    QLineEdit *FilterEdit = nullptr;
    QTableView *LedTable = nullptr;
    QLabel *Label1 = nullptr;
    QStatusBar *SB = nullptr;
    TConditionsVisualTree *FTree = nullptr;
    TConditionsSelectList *FPickList = nullptr;
    std::vector<int> FOrder;
    int FSortColumn = -1;
    bool FAscending = true;
};
