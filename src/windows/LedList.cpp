/*
 * Shows the LED library as a sortable, filterable table, with a second page for tag conditions.
 * The rows are loaded once into FRows, and FOrder holds their indices in the current sort order.
 * ApplyFilter keeps the indices that pass both the filter text and the condition tree and hands
 * them to the model's Shown list, which maps view rows to library rows. The delegate draws each
 * cell and records the link text's size, so hover and click can tell whether the pointer is on the
 * link. Shown columns and sort are written to the settings on hide and on destruction.
 */
#include "windows/LedList.h"

#include "app/AppUtils.h"
#include "app/Settings.h"
#include "charts/SaveFileDialog.h"
#include "conditions/ConditionsTree.h"
#include "conditions/ConditionsTreeControl.h"
#include "library/QVContainer.h"
#include "model/LedClassApp.h"
#include "platform/Registry.h"
#include "platform/ShellOpen.h"
#include "toolkit/ColumnsMenu.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace LedList;

namespace {

constexpr int TextInset = 5;
constexpr int RowHeight = 60;

// Courier at the base point size; both the delegate and FitColumns use it, so measured widths
// match the drawn numbers.
QFont NumberFont(const QFont &base)
{
    QFont font(QStringLiteral("Courier"));
    font.setPointSize(base.pointSize());
    return font;
}

} // namespace

// The shown rows, in display order, as a table for the view.
class TLedChartForm::TTableModel : public QAbstractTableModel
{
public:
    // The model refers to the form's rows rather than copying them; the form fills FRows before it
    // makes the model.
    explicit TTableModel(const std::vector<TLedRow> &rows, QObject *parent)
        : QAbstractTableModel(parent), FRows(rows)
    {
    }

    void SetShown(std::vector<int> shown)
    {
        // A reset, because the whole list of shown rows changes at once.
        beginResetModel();
        Shown = std::move(shown);
        endResetModel();
    }
    // View row to library row in two steps: with Shown {4, 1, 7}, view row 1 is FRows[1].
    const TLedRow &RowAt(int row) const { return FRows[size_t(Shown[size_t(row)])]; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(Shown.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            return CellText(RowAt(index.row()), column);
        case Qt::TextAlignmentRole:
            if (IsNumeric(column))
                return int(Qt::AlignRight | Qt::AlignVCenter);
            // Names are centred and other text columns are left-aligned.
            return int((column == ColName ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return ColumnTitle(section);
        return {};
    }

    // Public, because the form reads its size for captions and for selection by Enter.
    std::vector<int> Shown;
    // The link text's size as last drawn, per library row.
    mutable std::vector<QSize> LinkSizes;

private:
    const std::vector<TLedRow> &FRows;
};

namespace {

// Draws the cells: numbers in Courier, the link blue and underlined with a
// path ellipsis, the picture and the tags.
class TLedCellDelegate : public QStyledItemDelegate
{
public:
    TLedCellDelegate(TLedChartForm::TTableModel &model, QObject *parent)
        : QStyledItemDelegate(parent), FModel(model)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Most cells are drawn from the library row rather than from index data; only the default
        // branch's alignment comes from the model's roles.
        const TLedRow &row = FModel.RowAt(index.row());
        const QRect cell = option.rect;
        const QRect text = cell.adjusted(TextInset, 0, -TextInset, 0);
        painter->save();
        // Clipping keeps pictures and tags larger than the cell out of the neighbouring cells.
        painter->setClipRect(cell);
        switch (index.column()) {
        case ColPicture:
            try {
                // Decoded on first use, so opening the table decodes only what is seen.
                if (const TLEDBitmapsCacheItem *item = GetLEDPicture(row.Ident); item && !item->Bitmap.isNull()) {
                    const QImage &image = item->Bitmap;
                    DrawBlended(image, *painter, cell.x() + (cell.width() - image.width()) / 2,
                        cell.y() + (cell.height() - image.height()) / 2);
                }
            } catch (const std::exception &) {
                // A picture that cannot be decoded stays blank.
            }
            break;
        case ColTags: {
            // The tag cell is filled with the base brush before the tags are drawn over it.
            painter->fillRect(cell, option.palette.base());
            TTagsLayout layout;
            LayoutTagImages(row.Tags, cell, layout);
            for (const TTagLayoutItem &item : layout) {
                int x = item.X;
                DrawTagImage(item.TagIndex, *painter, 255, item.Y, x);
            }
            break;
        }
        case ColLink: {
            QFont font = option.font;
            font.setUnderline(true);
            painter->setFont(font);
            painter->setPen(Qt::blue);
            // Middle elision keeps both the start and the end of a long address visible.
            const QString shown = QFontMetrics(font).elidedText(row.Url, Qt::ElideMiddle, text.width());
            painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, shown);
            // The stored size is that of the elided text as drawn, indexed by library row, so it
            // stays with the row under any sort or filter. OverLink reads it back.
            FModel.LinkSizes[size_t(row.LibraryIndex)]
                = QSize(QFontMetrics(font).horizontalAdvance(shown), QFontMetrics(font).height());
            break;
        }
        default: {
            const QString value = CellText(row, index.column());
            QFont font = IsNumeric(index.column()) ? NumberFont(option.font) : option.font;
            painter->setFont(font);
            painter->setPen(option.palette.text().color());
            // Alignment comes from the model: numbers right, names centred, other text left.
            const int alignment = index.data(Qt::TextAlignmentRole).toInt();
            // Other text is cut at its right end to fit within the insets.
            painter->drawText(text, alignment, QFontMetrics(font).elidedText(value, Qt::ElideRight, text.width()));
        }
        }
        painter->restore();
    }

private:
    TLedChartForm::TTableModel &FModel;
};

} // namespace

TLedChartForm::TLedChartForm(QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("LedChartForm"));
    setWindowTitle(QCoreApplication::translate("LedList", "Сводная таблица параметров светодиодов"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(852, 432);

    Pages = new QTabWidget(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Pages);

    ListSheet = new QWidget;
    auto *list = new QVBoxLayout(ListSheet);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(2);
    FilterEdit = new QLineEdit;
    LedTable = new QTableView;
    Label1 = new QLabel(QCoreApplication::translate("LedList", "* - указаны значения в базе данных программы; физический минимум равен нулю"));
    Label1->setContentsMargins(10, 0, 0, 0);
    Label1->setForegroundRole(QPalette::PlaceholderText);
    SB = new QStatusBar;
    list->addWidget(FilterEdit);
    list->addWidget(LedTable, 1);
    list->addWidget(Label1);
    list->addWidget(SB);
    Pages->addTab(ListSheet, QCoreApplication::translate("LedList", "Список"));

    FilterSheet = new QWidget;
    auto *filters = new QHBoxLayout(FilterSheet);
    filters->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    FPickList = new TConditionsSelectList;
    FTree = new TConditionsVisualTree;
    splitter->addWidget(FPickList);
    splitter->addWidget(FTree);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({ 185, 852 - 185 });
    filters->addWidget(splitter);
    Pages->addTab(FilterSheet, QCoreApplication::translate("LedList", "Фильтр"));

    FTree->SetRoot(&FRoot);
    // Any change to the condition tree's structure refilters the table through RootChanged.
    FRoot.OnStructureChange.AddListener(this, 0, { this, &TLedChartForm::RootChanged });
    if (GlobalLibrary) {
        // The pick list offers one tag condition per tag in the library.
        for (const auto &tag : GlobalLibrary->TagsLibrary.Tags) {
            auto *prototype = new TLEDTagCondition;
            prototype->TagID = tag.Index;
            FPickList->Prototypes.Add(prototype);
        }
    }
    FPickList->SetTree(FTree);

    if (GlobalLibrary) {
        TAppLED led(QString(), TLED::TDataFile::Optional);
        // A temporary LED with an optional data file serves LoadRows while it reads the library.
        FRows = LoadRows(*GlobalLibrary, led);
    }
    FModel = new TTableModel(FRows, this);
    // One entry per library row; it must be sized before the first paint, because the delegate
    // writes into it by library index.
    FModel->LinkSizes.assign(FRows.size(), QSize());
    LedTable->setModel(FModel);
    LedTable->setItemDelegate(new TLedCellDelegate(*FModel, LedTable));
    LedTable->setSelectionMode(QAbstractItemView::NoSelection);
    LedTable->setShowGrid(true);
    LedTable->verticalHeader()->hide();
    LedTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    LedTable->verticalHeader()->setDefaultSectionSize(RowHeight);
    LedTable->horizontalHeader()->setSectionsClickable(true);
    LedTable->horizontalHeader()->setSortIndicatorShown(true);
    // A section of -1 shows no sort indicator until LoadState sets a saved sort.
    LedTable->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    LedTable->setMouseTracking(true);
    // The viewport filter drives hover and clicks; the filter edit's filter catches Enter.
    LedTable->viewport()->installEventFilter(this);
    FilterEdit->installEventFilter(this);
    // LoadState runs before Resort and FitColumns, so the saved sort and the picture column's
    // hidden state are used by both.
    LoadState();
    AttachColumnsMenu(LedTable->horizontalHeader());
    LedTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LedTable, &QWidget::customContextMenuRequested, this, &TLedChartForm::TableMenu);

    connect(LedTable->horizontalHeader(), &QHeaderView::sectionClicked, this, &TLedChartForm::SortBy);
    connect(FilterEdit, &QLineEdit::textChanged, this, &TLedChartForm::ApplyFilter);

    // Resort comes before ApplyFilter, which reads FOrder.
    Resort();
    ApplyFilter();
    FitColumns();
    Pages->setCurrentWidget(ListSheet);
}

TLedChartForm::~TLedChartForm()
{
    // The listener is removed before the tree is deleted, so RootChanged never runs on a form
    // being destroyed.
    SaveState();
    FRoot.OnStructureChange.RemoveOwner(this);
    // The tree leaves the root before the root goes.
    delete FTree;
    FTree = nullptr;
}

namespace {

const QByteArray StateSection = QByteArrayLiteral("LedChartForm");

} // namespace

void TLedChartForm::LoadState()
{
    QByteArray columns;
    if (MyApp && MyApp->Settings) {
        columns = MyApp->Settings->ReadString(StateSection, "Columns", {});
        const qint64 sortColumn = MyApp->Settings->ReadInteger(StateSection, "SortColumn", -1);
        // A saved sort on the picture column or outside the column range is ignored, and the table
        // stays in library order.
        if (sortColumn >= 0 && sortColumn < ColumnCount && sortColumn != ColPicture) {
            FSortColumn = int(sortColumn);
            FAscending = MyApp->Settings->ReadBool(StateSection, "SortAscending", true);
            LedTable->horizontalHeader()->setSortIndicator(FSortColumn, FAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
        }
    }
    // The saved text, empty when there are no settings, decides each column's visibility.
    const std::vector<bool> shown = ShownColumnsFromText(columns);
    for (int column = 0; column < ColumnCount; ++column)
        LedTable->setColumnHidden(column, !shown[size_t(column)]);
}

void TLedChartForm::SaveState() const
{
    if (!MyApp || !MyApp->Settings)
        return;
    std::vector<bool> shown(ColumnCount);
    for (int column = 0; column < ColumnCount; ++column)
        shown[size_t(column)] = !LedTable->isColumnHidden(column);
    MyApp->Settings->WriteStrings(StateSection,
        { { "Columns", ShownColumnsText(shown) }, { "SortColumn", QByteArray::number(FSortColumn) },
            { "SortAscending", FAscending ? "1" : "0" } });
}

void TLedChartForm::hideEvent(QHideEvent *event)
{
    // Saving on every hide as well as on destruction keeps the settings current while the window
    // is only hidden.
    SaveState();
    QWidget::hideEvent(event);
}

void TLedChartForm::FitColumns()
{
    const QFontMetrics text(LedTable->font());
    const QFontMetrics numbers(NumberFont(LedTable->font()));
    // Every column starts at 80 pixels, the picture at 60, or 20 when hidden, and the tags at 20.
    // Each measured column then grows to its widest entry plus 10: a name 143 pixels wide gives
    // 153.
    std::vector<int> widths(ColumnCount, 80);
    widths[ColPicture] = LedTable->isColumnHidden(ColPicture) ? 20 : 60;
    widths[ColTags] = 20;
    for (const TLedRow &row : FRows) {
        for (int column : { int(ColGroup), int(ColName), int(ColLink) })
            widths[size_t(column)] = std::max(widths[size_t(column)], text.horizontalAdvance(CellText(row, column)) + 10);
        // The columns from ColINom to ColEfficacy are measured in the number font they are drawn
        // in.
        for (int column = ColINom; column <= ColEfficacy; ++column)
            widths[size_t(column)] = std::max(widths[size_t(column)], numbers.horizontalAdvance(CellText(row, column)) + 10);
        TTagsLayout layout;
        // A very wide rectangle lets the tags lay out at their full extent, so the widest row sets
        // the column's width.
        LayoutTagImages(row.Tags, QRect(0, 0, 10000, RowHeight), layout);
        for (const TTagLayoutItem &item : layout)
            widths[ColTags] = std::max(widths[ColTags], item.X + item.Width);
    }
    for (int column = 0; column < ColumnCount; ++column)
        LedTable->setColumnWidth(column, widths[size_t(column)]);
}

void TLedChartForm::ApplyFilter()
{
    // An empty tree passes false, so the conditions take no part in the filtering.
    const bool hasConditions = !FRoot.IsEmpty();
    TLEDTagsEnvironment environment;
    // One environment is reused for all rows; the check function sets its tags for each row before
    // checking the tree.
    const std::vector<bool> pass = FilterRows(FRows, FilterEdit->text(), hasConditions, [&](const TLedRow &row) {
        environment.LedTags = row.Tags;
        return FRoot.Check(&environment);
    });
    std::vector<int> shown;
    shown.reserve(FOrder.size());
    // Going through FOrder keeps the sort order, while pass is indexed by library row.
    for (int i : FOrder)
        if (pass[size_t(i)])
            shown.push_back(i);
    FModel->SetShown(std::move(shown));
    // The tab captions show how many rows are shown and whether conditions are active.
    Pages->setTabText(Pages->indexOf(ListSheet), ListCaption(int(FModel->Shown.size())));
    Pages->setTabText(Pages->indexOf(FilterSheet), FilterCaption(hasConditions));
}

void TLedChartForm::SortBy(int column)
{
    if (column == ColPicture)
        return;
    // Clicking the sorted column again reverses the order; clicking another column sorts it
    // ascending.
    FAscending = column == FSortColumn ? !FAscending : true;
    FSortColumn = column;
    LedTable->horizontalHeader()->setSortIndicator(column, FAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    Resort();
    ApplyFilter();
}

void TLedChartForm::Resort()
{
    // A sort column of -1 means library order.
    if (FSortColumn >= 0) {
        FOrder = SortedOrder(FRows, FSortColumn, FAscending);
        return;
    }
    FOrder.resize(FRows.size());
    for (size_t i = 0; i < FOrder.size(); ++i)
        FOrder[i] = int(i);
}

void TLedChartForm::RootChanged(TBasicCustomCondition *)
{
    ApplyFilter();
}

void TLedChartForm::TagClick(int tagIndex)
{
    const bool wasVisible = isVisible();
    show();
    raise();
    // If the window was hidden, the old conditions are cleared, so a tag click starts a new
    // filter; when it is already shown, the tag joins the existing conditions.
    if (!wasVisible) {
        FRoot.Conditions.Clear();
        FTree->Rebuild();
    }
    bool present = false;
    for (int i = 0; i < FRoot.Conditions.Count(); ++i) {
        auto *tag = dynamic_cast<TLEDTagCondition *>(FRoot.Conditions.Items(i));
        present = present || (tag && tag->TagID == tagIndex);
    }
    // A tag that already has a condition is not added a second time.
    if (!present) {
        auto *condition = new TLEDTagCondition;
        condition->TagID = tagIndex;
        FTree->AddCondition(condition);
    }
    ApplyFilter();
    Pages->setCurrentWidget(FilterSheet);
}

bool TLedChartForm::OverLink(const QModelIndex &index, QPoint pos) const
{
    if (!index.isValid() || index.column() != ColLink)
        return false;
    const TLedRow &row = FModel->RowAt(index.row());
    if (row.Url.isEmpty())
        return false;
    const QSize size = FModel->LinkSizes[size_t(row.LibraryIndex)];
    const QRect cell = LedTable->visualRect(index);
    // The rectangle repeats the delegate's placement: left after the inset and centred vertically,
    // with the size last drawn for that row.
    const QRect link(cell.x() + TextInset, cell.y() + (cell.height() - size.height()) / 2, size.width(), size.height());
    return link.contains(pos);
}

void TLedChartForm::UpdateHover(QPoint pos)
{
    const QModelIndex index = LedTable->indexAt(pos);
    QString status;
    // A picture or name cell anywhere counts as a target for selecting the LED, while the link
    // counts only over its drawn text.
    if (index.isValid() && (index.column() == ColPicture || index.column() == ColName))
        status = QCoreApplication::translate("LedList", "ЛКМ = выбор светодиода в основном окне");
    else if (OverLink(index, pos))
        status = QCoreApplication::translate("LedList", "ЛКМ = переход по ссылке");
    LedTable->viewport()->setCursor(status.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    SB->showMessage(status);
}

void TLedChartForm::CellClicked(const QModelIndex &index, QPoint pos)
{
    if (!index.isValid())
        return;
    const TLedRow &row = FModel->RowAt(index.row());
    // Without a SelectLED handler, clicks on the picture or name do nothing.
    if ((index.column() == ColPicture || index.column() == ColName) && SelectLED)
        SelectLED(row.Ident);
    else if (OverLink(index, pos))
        OpenURL(row.Url);
}

bool TLedChartForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LedTable->viewport()) {
        if (event->type() == QEvent::MouseMove)
            UpdateHover(static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            SB->clearMessage();
        else if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Clicks act on the left button's release.
            if (mouse->button() == Qt::LeftButton)
                CellClicked(LedTable->indexAt(mouse->position().toPoint()), mouse->position().toPoint());
        }
    } else if (watched == FilterEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the filter field selects the only row left and is consumed; with zero or
        // several rows, the key passes on.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FModel->Shown.size() == 1 && SelectLED) {
            SelectLED(FModel->RowAt(0).Ident);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString TLedChartForm::ShownRowsCsv() const
{
    std::vector<int> columns;
    for (int visual = 0; visual < ColumnCount; ++visual) {
        // Columns follow their visual order, so the CSV keeps the order the user arranged and
        // leaves out hidden columns.
        const int column = LedTable->horizontalHeader()->logicalIndex(visual);
        if (!LedTable->isColumnHidden(column))
            columns.push_back(column);
    }
    return RowsAsCsv(FRows, FModel->Shown, columns);
}

void TLedChartForm::TableMenu(QPoint pos)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(QCoreApplication::translate("LedList", "Копировать таблицу"));
    QAction *save = menu.addAction(QCoreApplication::translate("LedList", "Сохранить таблицу в CSV..."));
    // exec blocks, and returns null when the menu is dismissed.
    QAction *chosen = menu.exec(LedTable->viewport()->mapToGlobal(pos));
    if (chosen == copy) {
        QApplication::clipboard()->setText(ShownRowsCsv());
    } else if (chosen == save) {
        TSaveFileRequest request;
        request.DefaultName = QStringLiteral("leds.csv");
        request.Filters = { QStringLiteral("CSV (*.csv)") };
        request.DefaultExtension = QStringLiteral("csv");
        const QString fileName = AskSaveFileName(this, request);
        if (fileName.isEmpty())
            return;
        // Written whole or not at all: a failed save leaves the old file.
        QSaveFile file(fileName);
        const QByteArray data = ShownRowsCsv().toUtf8();
        // An open failure, a short write or a failed commit all report the error, and the target
        // file is left as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
            QMessageBox::warning(this, windowTitle(), QCoreApplication::translate("LedList", "Не удалось сохранить файл %1: %2").arg(fileName, file.errorString()));
    }
}

void TLedChartForm::OpenURL(const QString &link)
{
    if (link.isEmpty())
        return;
    // The browser the user registered for web links, else the desktop's own
    // choice. Both start detached, so the table never waits for a browser;
    // no shell reads the link.
    QString command;
    // The registry object takes the application's name, or "Quarvel" when there is none.
    Platform::TRegistry registry(MyApp && !MyApp->AppName.isEmpty() ? MyApp->AppName : QStringLiteral("Quarvel"));
    // "@" reads the key's default value, the command registered for opening http links.
    if (registry.OpenKeyReadOnly("\\Software\\Classes\\http\\shell\\open\\command"))
        command = registry.ReadString("@");
    const TBrowserCall call = BrowserCall(command, link);
    // A missing command, a program path that is not an existing file, or a failed start all fall
    // through to ShellOpen.
    if (!call.Program.isEmpty() && QFileInfo(call.Program).isFile()
        && QProcess::startDetached(call.Program, call.Arguments))
        return;
    Platform::ShellOpen(link);
}
