/*
 * Implements two trees over a condition hierarchy: an editable view of a TConditionRoot, and a
 * palette of condition classes and prototypes that feeds it. Each view item stores only its
 * condition's serial under SerialRole, and every lookup goes back through FindBySerial, so no item
 * keeps a pointer that could outlive its condition. The editor rebuilds from the conditions after
 * each structure change and reuses items by serial to keep expansion and selection. Commands come
 * from a context menu or from keys. Drag and drop moves conditions in the model and then rebuilds.
 * The palette adds new or copied conditions through the editor's AddCondition.
 */
#include "conditions/ConditionsTreeControl.h"

#include "conditions/ConditionsTree.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

// This role links an item to its condition: it holds the condition's Serial, read back with
// toUInt. Rebuild treats 0 as no selection.
constexpr int SerialRole = Qt::UserRole + 1;
constexpr int TextIndent = 5;
// A text row's width adds the 5 px indent plus 6 px of room on the right.
constexpr int TextExtraWidth = 11;

// Paints a node: a condition that draws itself, or its text 5 px in; no focus
// rectangle.
class TConditionDelegate : public QStyledItemDelegate
{
public:
    using TResolve = std::function<TBasicCustomCondition *(const QModelIndex &)>;
    TConditionDelegate(QObject *parent, TResolve resolve)
        : QStyledItemDelegate(parent)
        , FResolve(std::move(resolve))
    { }

    // The highlight is filled for both kinds of node, so a self-drawn condition paints over the
    // selection colour. save and restore keep its pen and brush from leaking into the next row.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const bool selected = opt.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(opt.rect, opt.palette.highlight());
        // FResolve maps the index back to a condition. A null result, from no root or a stale
        // serial, falls through to the text path.
        if (auto *drawn = dynamic_cast<TCustomDrawCondition *>(FResolve(index))) {
            painter->save();
            drawn->Draw(opt.rect, *painter);
            painter->restore();
            return;
        }
        painter->save();
        painter->setPen(selected ? opt.palette.color(QPalette::HighlightedText) : opt.palette.color(QPalette::Text));
        painter->setFont(opt.font);
        painter->drawText(opt.rect.adjusted(TextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, opt.text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Self-drawn nodes report their own size plus 2 px of height. Text nodes use the text's
        // advance plus TextExtraWidth, with the style's row height.
        if (auto *drawn = dynamic_cast<TCustomDrawCondition *>(FResolve(index)))
            return QSize(drawn->DrawWidth(), drawn->DrawHeight() + 2);
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        return QSize(option.fontMetrics.horizontalAdvance(index.data().toString()) + TextExtraWidth, base.height());
    }

private:
    TResolve FResolve;
};

bool DefaultAskYesNo(QWidget *parent, const QString &question, const QString &title)
{
    // The buttons are added with explicit roles and the answer is read from clickedButton. Closing
    // the box any other way leaves the answer different from yes, so it counts as No.
    QMessageBox box(QMessageBox::Question, title, question, QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QCoreApplication::translate("ConditionsTreeControl", "Да"), QMessageBox::YesRole);
    box.addButton(QCoreApplication::translate("ConditionsTreeControl", "Нет"), QMessageBox::NoRole);
    box.exec();
    return box.clickedButton() == yes;
}

QString NodeText(const TBasicCustomCondition &condition)
{
    // Self-drawn conditions get no text, because the delegate paints them.
    if (dynamic_cast<const TCustomDrawCondition *>(&condition))
        return {};
    if (const auto *custom = dynamic_cast<const TCustomCondition *>(&condition))
        return DisplayText(*custom);
    return condition.ClassType().Name;
}

QString NodeHint(const TBasicCustomCondition &condition)
{
    if (const auto *tag = dynamic_cast<const TLEDTagCondition *>(&condition))
        return TagHint(tag->TagID);
    return {};
}

// A container gives all its children in order, and a single-child condition gives its child if it
// has one. Any other condition has no children.
std::vector<TBasicCustomCondition *> ChildrenOf(TBasicCustomCondition *condition)
{
    std::vector<TBasicCustomCondition *> children;
    if (auto *container = dynamic_cast<TCustomContainerCondition *>(condition)) {
        for (int i = 0; i < container->Conditions.Count(); ++i)
            children.push_back(container->Conditions.Items(i));
    } else if (auto *single = dynamic_cast<TCustomSingleChildCondition *>(condition)) {
        if (single->Child())
            children.push_back(single->Child());
    }
    return children;
}

QAction *AddCommand(QMenu &menu, const QString &text, const QString &key, bool enabled)
{
    // The key is only shown: the tree handles its keys itself, so that F2
    // (both "Редактировать" and "Сохранить...") is never an ambiguous shortcut.
    QAction *action = menu.addAction(key.isEmpty() ? text : text + u'\t' + key);
    action->setEnabled(enabled);
    return action;
}

// One column without a header, rows as high as each node needs.
void SetUpConditionView(QTreeWidget &view)
{
    view.setHeaderHidden(true);
    view.setColumnCount(1);
    view.setUniformRowHeights(false);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
}

} // namespace

// ---- The tree ---------------------------------------------------------------------

TConditionsVisualTree::TAskYesNo TConditionsVisualTree::AskYesNo = DefaultAskYesNo;

TConditionsVisualTree::TConditionsVisualTree(QWidget *parent)
    : QTreeWidget(parent)
{
    SetUpConditionView(*this);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Rows are dragged within this tree, and dropEvent makes the move on the conditions
    // themselves.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setItemDelegate(
        new TConditionDelegate(this, [this](const QModelIndex &index) { return ConditionOf(itemFromIndex(index)); }));
}

TConditionsVisualTree::~TConditionsVisualTree()
{
    // Removes the structure-change listener so the root no longer calls into a destroyed view.
    if (FRoot)
        FRoot->OnStructureChange.RemoveOwner(this);
}

void TConditionsVisualTree::SetRoot(TConditionRoot *root)
{
    // The listener on the old root is dropped before switching. The view is then cleared and built
    // from scratch for the new root.
    if (FRoot)
        FRoot->OnStructureChange.RemoveOwner(this);
    FRoot = root;
    if (FRoot)
        FRoot->OnStructureChange.AddListener(this, 0, { this, &TConditionsVisualTree::RootStructureChanged });
    clear();
    Rebuild();
}

void TConditionsVisualTree::RootStructureChanged(TBasicCustomCondition *)
{
    // Several changes in a row are one rebuild.
    if (FRebuildPosted)
        return;
    // Rebuild resets the flag when it starts. The queued call runs once control returns to the
    // event loop, after the changes in progress have finished.
    FRebuildPosted = true;
    QMetaObject::invokeMethod(
        this, [this] { Rebuild(); }, Qt::QueuedConnection);
}

TBasicCustomCondition *TConditionsVisualTree::ConditionOf(const QTreeWidgetItem *item) const
{
    if (!item || !FRoot)
        return nullptr;
    // Each lookup starts from the root, so a removed condition gives null instead of a dangling
    // pointer.
    return FindBySerial(FRoot, item->data(0, SerialRole).toUInt());
}

TBasicCustomCondition *TConditionsVisualTree::SelectedCondition() const
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    return items.isEmpty() ? nullptr : ConditionOf(items.first());
}

QTreeWidgetItem *TConditionsVisualTree::ItemOf(const TBasicCustomCondition *condition) const
{
    return condition ? ItemOfSerial(condition->Serial()) : nullptr;
}

QTreeWidgetItem *TConditionsVisualTree::ItemOfSerial(uint32_t serial) const
{
    // A linear walk over every item in the view, collapsed ones included.
    for (QTreeWidgetItemIterator it(const_cast<TConditionsVisualTree *>(this)); *it; ++it)
        if ((*it)->data(0, SerialRole).toUInt() == serial)
            return *it;
    return nullptr;
}

TBasicCustomCondition *TConditionsVisualTree::Target() const
{
    TBasicCustomCondition *selected = SelectedCondition();
    // With nothing selected, commands act on the root.
    return selected ? selected : FRoot;
}

void TConditionsVisualTree::Rebuild()
{
    FRebuildPosted = false;
    if (!FRoot) {
        clear();
        return;
    }
    // Moving and deleting nodes shifts the view's selection by rows: the
    // selected condition is selected again wherever its node now is.
    const QList<QTreeWidgetItem *> selected = selectedItems();
    const uint32_t serial = selected.isEmpty() ? 0 : selected.first()->data(0, SerialRole).toUInt();
    // Items are reused by serial instead of being cleared, so their expansion survives.
    RebuildLevel(invisibleRootItem(), ChildrenOf(FRoot));
    // If the selected condition is gone, the selection is cleared, so no row stays selected only
    // by its position.
    if (QTreeWidgetItem *again = serial ? ItemOfSerial(serial) : nullptr)
        setCurrentItem(again);
    else
        clearSelection();
    viewport()->update();
}

// Keeps the children of parentItem in step with conditions. Row i is made to hold conditions[i],
// either by moving a later matching item up or by inserting a new one, and leftover rows at the
// end are deleted. The search starts at i because earlier rows are already settled. For example,
// with items [A,B,C] and conditions [C,A], row 0 takes C from index 2 to give [C,A,B], row 1 finds
// A in place, and B is deleted.
void TConditionsVisualTree::RebuildLevel(
    QTreeWidgetItem *parentItem, const std::vector<TBasicCustomCondition *> &conditions)
{
    for (size_t i = 0; i < conditions.size(); ++i) {
        TBasicCustomCondition *condition = conditions[i];
        const int row = int(i);
        QTreeWidgetItem *item = nullptr;
        for (int j = row; j < parentItem->childCount(); ++j) {
            if (parentItem->child(j)->data(0, SerialRole).toUInt() == condition->Serial()) {
                item = parentItem->child(j);
                if (j != row) {
                    // Moving a node loses its expansion in the view: carry it over.
                    const bool expanded = item->isExpanded();
                    parentItem->takeChild(j);
                    parentItem->insertChild(row, item);
                    item->setExpanded(expanded);
                }
                break;
            }
        }
        if (!item) {
            item = new QTreeWidgetItem;
            item->setData(0, SerialRole, condition->Serial());
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
            parentItem->insertChild(row, item);
        }
        // Text and hint are refreshed for reused items too, since the condition may have been
        // edited or inverted.
        item->setText(0, NodeText(*condition));
        item->setToolTip(0, NodeHint(*condition));
        // Each level is matched separately. A condition moved to another parent gets a new item
        // there, and its old item ends up as a leftover row of its former level and is deleted.
        RebuildLevel(item, ChildrenOf(condition));
    }
    while (parentItem->childCount() > int(conditions.size()))
        delete parentItem->takeChild(parentItem->childCount() - 1);
}

void TConditionsVisualTree::AddCondition(TBasicCustomCondition *condition)
{
    // AddCondition takes ownership, so without a root the condition is deleted.
    if (!FRoot) {
        delete condition;
        return;
    }
    TCustomContainerCondition *destination = AddDestination(SelectedCondition(), FRoot);
    destination->Conditions.Add(condition);
    Rebuild();
    // The view is rebuilt first so the new node has an item, and then its parent is expanded to
    // show it.
    if (QTreeWidgetItem *item = ItemOf(condition); item && item->parent())
        item->parent()->setExpanded(true);
    auto *custom = dynamic_cast<TCustomCondition *>(condition);
    // Only classes that need editing open an editor; other conditions stay as they were added.
    if (!custom || !custom->NeedsEditing())
        return;
    bool edited = false;
    try {
        edited = custom->StartVisualEditing();
    } catch (...) {
        // A condition that could not be edited is not left half-made in the tree.
        DetachCondition(condition);
        delete condition;
        throw;
    }
    // A cancelled edit removes the condition again, so the tree never keeps one that was never
    // filled in.
    if (!edited) {
        DetachCondition(condition);
        delete condition;
    }
}

void TConditionsVisualTree::AddConditionOfClass(const TConditionClass &cls)
{
    AddCondition(cls.Create());
}

void TConditionsVisualTree::Guarded(const std::function<void()> &command)
{
    // Exceptions of the library's Exception type are shown in an error box; any other exception
    // passes on.
    try {
        command();
    } catch (const Exception &e) {
        QMessageBox::critical(this, QCoreApplication::translate("ConditionsTreeControl", "Ошибка"), e.Message());
    }
}

void TConditionsVisualTree::EditSelected()
{
    // With nothing selected this targets the root. Conditions that need no editing are ignored.
    auto *custom = dynamic_cast<TCustomCondition *>(Target());
    if (!custom || !custom->NeedsEditing())
        return;
    Guarded([&] {
        // The view is rebuilt only when the editor reports a change.
        if (custom->StartVisualEditing())
            Rebuild();
    });
}

void TConditionsVisualTree::DeleteSelected()
{
    TBasicCustomCondition *selected = SelectedCondition();
    // The root has no parent, so it cannot be deleted.
    if (!selected || !selected->Parent())
        return;
    if (!AskYesNo(this, QCoreApplication::translate("ConditionsTreeControl", "Удалить выбранное условие?"), QCoreApplication::translate("ConditionsTreeControl", "Подтверждение")))
        return;
    // The question ran an event loop: the condition may have gone meanwhile.
    if (FindBySerial(FRoot, selected->Serial()) != selected)
        return;
    DetachCondition(selected);
    delete selected;
}

void TConditionsVisualTree::ClearSelected()
{
    TBasicCustomCondition *selected = SelectedCondition();
    if (!FRoot)
        return;
    // A selected condition that is not a container does nothing. With no selection, the whole root
    // is emptied after a separate question.
    if (selected) {
        auto *container = dynamic_cast<TCustomContainerCondition *>(selected);
        if (!container)
            return;
        // The serial is kept so the container can be found again after the question's event loop,
        // as DeleteSelected does.
        const uint32_t serial = container->Serial();
        if (AskYesNo(this, QCoreApplication::translate("ConditionsTreeControl", "Удалить все дочерние условия?"), QCoreApplication::translate("ConditionsTreeControl", "Подтверждение"))
            && FindBySerial(FRoot, serial) == container)
            container->Conditions.Clear();
    } else if (AskYesNo(this, QCoreApplication::translate("ConditionsTreeControl", "Удалить ВСЕ условия?"), QCoreApplication::translate("ConditionsTreeControl", "Подтверждение"))) {
        FRoot->Conditions.Clear();
    }
}

void TConditionsVisualTree::InvertSelected()
{
    TBasicCustomCondition *selected = SelectedCondition();
    if (!selected || selected == FRoot)
        return;
    Guarded([&] {
        selected->SetReversed(!selected->Reversed());
        Rebuild();
    });
}

void TConditionsVisualTree::LoadFrom(const QString &fileName)
{
    Guarded([&] { FRoot->LoadFromFile(fileName); });
    // The view is rebuilt even when loading fails, so it shows whatever the root holds afterwards.
    Rebuild();
}

void TConditionsVisualTree::SaveTo(const QString &fileName)
{
    Guarded([&] { FRoot->SaveToFile(fileName); });
}

void TConditionsVisualTree::LoadWithDialog()
{
    const QString fileName = QFileDialog::getOpenFileName(
        this, QString(), QString(), QCoreApplication::translate("ConditionsTreeControl", "Файлы %1 (*.%1)").arg(FileExtension));
    if (!fileName.isEmpty())
        LoadFrom(fileName);
}

void TConditionsVisualTree::SaveWithDialog()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QCoreApplication::translate("ConditionsTreeControl", "Файлы %1 (*.%1)").arg(FileExtension));
    // setDefaultSuffix appends the extension to a name typed without one.
    dialog.setDefaultSuffix(FileExtension);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        SaveTo(dialog.selectedFiles().first());
}

bool TConditionsVisualTree::CanLoadDefault() const
{
    // Loading needs the default file to exist; saving to it only needs the name to be set.
    return !DefaultFile.isEmpty() && QFileInfo::exists(DefaultFile);
}

void TConditionsVisualTree::FillMenu(QMenu &menu)
{
    TBasicCustomCondition *target = Target();
    // The menu is built for the current target. That is the root when nothing is selected, so
    // Delete and Invert are disabled there.
    const bool notRoot = target && target != FRoot;
    auto *custom = dynamic_cast<TCustomCondition *>(target);

    QMenu *add = menu.addMenu(QCoreApplication::translate("ConditionsTreeControl", "Добавить"));
    if (FRoot) {
        // Add lists every registered class the root allows, and each one adds through Guarded so a
        // failure shows an error box.
        for (const TClassRec &rec : ConditionClasses().ClassRecs()) {
            const auto *cls = static_cast<const TConditionClass *>(rec.Class);
            if (FRoot->IsAllowed(*cls))
                connect(add->addAction(rec.Caption), &QAction::triggered, this,
                    [this, cls] { Guarded([&] { AddConditionOfClass(*cls); }); });
        }
    }
    connect(AddCommand(menu, QCoreApplication::translate("ConditionsTreeControl", "Удалить"), QStringLiteral("Del"), notRoot), &QAction::triggered, this,
        &TConditionsVisualTree::DeleteSelected);
    connect(AddCommand(menu, QCoreApplication::translate("ConditionsTreeControl", "Очистить"), QStringLiteral("F8"),
                dynamic_cast<TCustomContainerCondition *>(target) != nullptr),
        &QAction::triggered, this, &TConditionsVisualTree::ClearSelected);
    connect(AddCommand(menu, QCoreApplication::translate("ConditionsTreeControl", "Редактировать"), QStringLiteral("F2"), custom && custom->NeedsEditing()),
        &QAction::triggered, this, &TConditionsVisualTree::EditSelected);
    QAction *invert = AddCommand(menu, QCoreApplication::translate("ConditionsTreeControl", "Инвертировать (НЕ)"), QStringLiteral("Num -"), notRoot);
    invert->setCheckable(true);
    // The check mark shows the target's current inversion; the root counts as not inverted.
    invert->setChecked(notRoot && target->Reversed());
    connect(invert, &QAction::triggered, this, &TConditionsVisualTree::InvertSelected);
    menu.addSeparator();

    QMenu *files = menu.addMenu(QCoreApplication::translate("ConditionsTreeControl", "Загрузка и сохранение"));
    const bool dialogs = !FileExtension.isEmpty();
    connect(AddCommand(*files, QCoreApplication::translate("ConditionsTreeControl", "Загрузить..."), QStringLiteral("F3"), dialogs), &QAction::triggered,
        this, &TConditionsVisualTree::LoadWithDialog);
    connect(AddCommand(*files, QCoreApplication::translate("ConditionsTreeControl", "Сохранить..."), QStringLiteral("F2"), dialogs), &QAction::triggered,
        this, &TConditionsVisualTree::SaveWithDialog);
    connect(AddCommand(*files, QCoreApplication::translate("ConditionsTreeControl", "Загрузить"), QStringLiteral("F9"), CanLoadDefault()),
        &QAction::triggered, this, [this] { LoadFrom(DefaultFile); });
    connect(AddCommand(*files, QCoreApplication::translate("ConditionsTreeControl", "Сохранить"), QStringLiteral("F5"), !DefaultFile.isEmpty()),
        &QAction::triggered, this, [this] { SaveTo(DefaultFile); });
    // The file submenu is hidden when neither a file extension nor a default file is set.
    files->menuAction()->setVisible(dialogs || !DefaultFile.isEmpty());
}

void TConditionsVisualTree::contextMenuEvent(QContextMenuEvent *event)
{
    // A new menu is made for each request and deleted when it closes, so each popup reflects the
    // selection at that moment.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FillMenu(*menu);
    menu->popup(event->globalPos());
}

void TConditionsVisualTree::mousePressEvent(QMouseEvent *event)
{
    // A click on empty space selects nothing: the root becomes the target.
    if (!itemAt(event->position().toPoint()))
        clearSelection();
    QTreeWidget::mousePressEvent(event);
}

void TConditionsVisualTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click on a node edits it, since the press before it selected the node. On empty
    // space the default handling runs.
    if (itemAt(event->position().toPoint()))
        EditSelected();
    else
        QTreeWidget::mouseDoubleClickEvent(event);
}

void TConditionsVisualTree::keyPressEvent(QKeyEvent *event)
{
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_F2:
        EditSelected();
        return;
    case Qt::Key_Delete:
        DeleteSelected();
        return;
    case Qt::Key_F8:
        ClearSelected();
        return;
    case Qt::Key_F3:
        if (!FileExtension.isEmpty())
            LoadWithDialog();
        return;
    case Qt::Key_F9:
        if (CanLoadDefault())
            LoadFrom(DefaultFile);
        return;
    case Qt::Key_F5:
        if (!DefaultFile.isEmpty())
            SaveTo(DefaultFile);
        return;
    case Qt::Key_Minus:
        // Only the keypad minus inverts; the minus on the main row goes to the view's default
        // handling.
        if (keypad) {
            InvertSelected();
            return;
        }
        break;
    default:
        break;
    }
    // Keys not handled above fall back to QTreeWidget, which keeps navigation working.
    QTreeWidget::keyPressEvent(event);
}

// ---- Dragging -------------------------------------------------------------------------

QStringList TConditionsVisualTree::mimeTypes() const
{
    return { QString::fromLatin1(MimeType) };
}

QMimeData *TConditionsVisualTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    if (items.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    // The payload is the first item's serial as decimal text. DropTarget resolves it with
    // FindBySerial, so a serial that is not in this root is refused.
    data->setData(QString::fromLatin1(MimeType), QByteArray::number(items.first()->data(0, SerialRole).toUInt()));
    return data;
}

TCustomContainerCondition *TConditionsVisualTree::DropTarget(
    const QMimeData *data, const QPoint &pos, TBasicCustomCondition *&dragged) const
{
    dragged = nullptr;
    if (!FRoot || !data || !data->hasFormat(QString::fromLatin1(MimeType)))
        return nullptr;
    // The serial is resolved again on every check. A stale serial, or the root's own, refuses the
    // drop.
    dragged = FindBySerial(FRoot, data->data(QString::fromLatin1(MimeType)).toUInt());
    if (!dragged || dragged == FRoot)
        return nullptr;
    QTreeWidgetItem *item = itemAt(pos);
    TDropPlace place = TDropPlace::Empty;
    TBasicCustomCondition *target = nullptr;
    if (item) {
        target = ConditionOf(item);
        const QRect rect = visualItemRect(item);
        // The edge band is a quarter of the row height, clamped to 2 to 12 px. For a 20 px row it
        // is 5 px: a pointer in the top 5 px means Above, one in the bottom 5 px means Below, and
        // anything else means OnNode.
        const int margin = qBound(2, rect.height() / 4, 12);
        if (pos.y() - rect.top() < margin)
            place = TDropPlace::Above;
        else if (rect.bottom() - pos.y() < margin)
            place = TDropPlace::Below;
        else
            place = TDropPlace::OnNode;
        // An item whose condition cannot be found refuses the drop. No item at all means empty
        // space, which is passed on as Empty.
        if (!target)
            return nullptr;
    }
    // A null container from DropDestination refuses the drop.
    return DropDestination(dragged, target, place, FRoot);
}

void TConditionsVisualTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(MimeType)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TConditionsVisualTree::dragMoveEvent(QDragMoveEvent *event)
{
    // The base call runs first for the view's own drop indicator. Its accept or ignore is then
    // replaced by the check below.
    QTreeWidget::dragMoveEvent(event);
    TBasicCustomCondition *dragged = nullptr;
    if (DropTarget(event->mimeData(), event->position().toPoint(), dragged)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TConditionsVisualTree::dropEvent(QDropEvent *event)
{
    TBasicCustomCondition *dragged = nullptr;
    TCustomContainerCondition *destination = DropTarget(event->mimeData(), event->position().toPoint(), dragged);
    if (!destination) {
        event->ignore();
        return;
    }
    // The move is ours: the view must not take the source rows itself.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    MoveCondition(dragged, destination);
    Rebuild();
}

// ---- The palette -------------------------------------------------------------------------

class TConditionsSelectList::TEntry : public QTreeWidgetItem
{
public:
    // A Heading groups entries under a category class or a sub-category. A ClassEntry adds a new
    // condition of its class, and a PrototypeEntry adds a copy of its prototype.
    enum TKind { Heading, ClassEntry, PrototypeEntry };
    TKind Kind = Heading;
    const TConditionClass *EntryClass = nullptr;
    TBasicCustomCondition *Prototype = nullptr;
    // The generation of the last Refresh that confirmed this entry or one of its descendants.
    // Entries left at an older generation are removed.
    uint32_t Generation = 0;
    // Set when the entry is confirmed as a class or prototype entry. Only leaves respond to a
    // double-click.
    bool IsLeaf = false;
    QString SubCategory;
};

TConditionsSelectList::TConditionsSelectList(QWidget *parent)
    : QTreeWidget(parent)
{
    SetUpConditionView(*this);
    setItemDelegate(
        new TConditionDelegate(this, [this](const QModelIndex &index) { return PrototypeOf(itemFromIndex(index)); }));
}

TConditionsSelectList::~TConditionsSelectList()
{
    // The entries point at the prototypes: they go first.
    clear();
}

void TConditionsSelectList::SetTree(TConditionsVisualTree *tree)
{
    FTree = tree;
    Refresh();
}

TBasicCustomCondition *TConditionsSelectList::PrototypeOf(const QTreeWidgetItem *item) const
{
    const auto *entry = static_cast<const TEntry *>(item);
    // The prototype must still be in Prototypes. An entry whose prototype was removed before the
    // next Refresh gives null.
    if (!entry || entry->Kind != TEntry::PrototypeEntry || Prototypes.IndexOf(entry->Prototype) < 0)
        return nullptr;
    return entry->Prototype;
}

TConditionsSelectList::TEntry *TConditionsSelectList::FindEntry(const std::function<bool(const TEntry &)> &match) const
{
    for (QTreeWidgetItemIterator it(const_cast<TConditionsSelectList *>(this)); *it; ++it)
        if (match(*static_cast<TEntry *>(*it)))
            return static_cast<TEntry *>(*it);
    return nullptr;
}

TConditionsSelectList::TEntry *TConditionsSelectList::Heading(const TConditionClass *cls, const QString &subCategory)
{
    TEntry *heading = FindEntry([&](const TEntry &e) {
        // Classes without sub-categories share one heading per class; classes with them get a
        // heading for each sub-category.
        return e.Kind == TEntry::Heading && e.EntryClass == cls
            && (!cls->HasSubCategory() || e.SubCategory == subCategory);
    });
    if (heading)
        return heading;
    heading = new TEntry;
    heading->EntryClass = cls;
    heading->SubCategory = cls->HasSubCategory() ? subCategory : QString();
    // A heading shows its sub-category when it has one, and otherwise the category class's
    // caption.
    heading->setText(0, heading->SubCategory.isEmpty() ? cls->CategoryCaption() : heading->SubCategory);
    addTopLevelItem(heading);
    heading->setExpanded(true);
    return heading;
}

void TConditionsSelectList::Confirm(QTreeWidgetItem *item)
{
    // Marks the entry and all its ancestors with the current generation, so a heading stays as
    // long as any of its children survives.
    static_cast<TEntry *>(item)->IsLeaf = true;
    for (; item; item = item->parent())
        static_cast<TEntry *>(item)->Generation = FGeneration;
}

void TConditionsSelectList::DropOutdated(QTreeWidgetItem *parent)
{
    // Walks backwards so that removing a child does not shift the indices still to be visited. The
    // subtree of each surviving entry is checked too.
    for (int i = parent->childCount() - 1; i >= 0; --i) {
        auto *entry = static_cast<TEntry *>(parent->child(i));
        if (entry->Generation < FGeneration)
            delete parent->takeChild(i);
        else
            DropOutdated(entry);
    }
}

void TConditionsSelectList::Refresh()
{
    // Works as mark and sweep. The generation is raised, every entry still wanted is found or made
    // and then confirmed, and anything left unconfirmed is dropped. Existing entries are reused
    // along with their expansion.
    ++FGeneration;
    if (!FTree || !FTree->Root()) {
        clear();
        return;
    }
    TConditionRoot *root = FTree->Root();
    for (const TClassRec &rec : ConditionClasses().ClassRecs()) {
        const auto *cls = static_cast<const TConditionClass *>(rec.Class);
        if (!root->IsAllowed(*cls))
            continue;
        TEntry *entry = FindEntry([&](const TEntry &e) { return e.Kind == TEntry::ClassEntry && e.EntryClass == cls; });
        if (!entry) {
            entry = new TEntry;
            entry->Kind = TEntry::ClassEntry;
            entry->EntryClass = cls;
            entry->setText(0, cls->Caption());
            // A class with a category goes under that category's heading; one without a category
            // sits at the top level.
            if (const TConditionClass *category = cls->CategoryClass())
                Heading(category, {})->addChild(entry);
            else
                addTopLevelItem(entry);
        }
        Confirm(entry);
    }
    for (int i = 0; i < Prototypes.Count(); ++i) {
        TBasicCustomCondition *prototype = Prototypes.Items(i);
        TEntry *entry
            = FindEntry([&](const TEntry &e) { return e.Kind == TEntry::PrototypeEntry && e.Prototype == prototype; });
        if (!entry) {
            auto *custom = dynamic_cast<TCustomCondition *>(prototype);
            entry = new TEntry;
            entry->Kind = TEntry::PrototypeEntry;
            entry->EntryClass = &prototype->ClassType();
            entry->Prototype = prototype;
            // Self-drawn prototypes get no text because the delegate paints them; other prototypes
            // show their display text.
            entry->setText(
                0, custom && !dynamic_cast<TCustomDrawCondition *>(custom) ? DisplayText(*custom) : QString());
            entry->setToolTip(0, NodeHint(*prototype));
            // Prototypes are grouped under a heading for their own class, split by sub-category
            // where the class uses them.
            Heading(&prototype->ClassType(), custom ? custom->SubCategory() : QString())->addChild(entry);
        }
        Confirm(entry);
    }
    DropOutdated(invisibleRootItem());
}

void TConditionsSelectList::AddEntry(QTreeWidgetItem *item)
{
    auto *entry = static_cast<TEntry *>(item);
    // Headings, and entries not yet confirmed as leaves, add nothing.
    if (!FTree || !entry || !entry->IsLeaf || entry->Kind == TEntry::Heading)
        return;
    try {
        if (entry->Kind == TEntry::ClassEntry) {
            FTree->AddConditionOfClass(*entry->EntryClass);
        } else if (TBasicCustomCondition *prototype = PrototypeOf(entry)) {
            // The copy is held in a unique_ptr so it is not leaked if Assign throws. AddCondition
            // then takes ownership.
            std::unique_ptr<TBasicCustomCondition> copy(prototype->ClassType().Create());
            copy->Assign(*prototype);
            FTree->AddCondition(copy.release());
        }
    } catch (const Exception &e) {
        QMessageBox::critical(this, QCoreApplication::translate("ConditionsTreeControl", "Ошибка"), e.Message());
    }
}

void TConditionsSelectList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click on a leaf adds it. On a heading or on empty space, the default handling runs.
    if (QTreeWidgetItem *item = itemAt(event->position().toPoint()); item && static_cast<TEntry *>(item)->IsLeaf) {
        AddEntry(item);
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}
