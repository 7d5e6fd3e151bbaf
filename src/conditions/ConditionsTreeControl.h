#pragma once

// The condition-tree editor: the tree of a TConditionRoot with its context
// menu, keys and drag and drop, and the palette of what can be added to it.
// What is added where, and what a drop may do, are rules of QVConditions.

#include "conditions/QVConditions.h"

#include <QTreeWidget>

#include <functional>

class QMenu;
class QMimeData;

class TConditionsVisualTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TConditionsVisualTree(QWidget *parent = nullptr);
    ~TConditionsVisualTree() override;

    // Questions go through here, so that tests can answer them.
    using TAskYesNo = std::function<bool(QWidget *parent, const QString &question, const QString &title)>;
    static TAskYesNo AskYesNo;

    TConditionRoot *Root() const { return FRoot; }
    // Not owned; the tree follows its structure changes. A root freed before
    // the tree is unset first (SetRoot(nullptr)).
    void SetRoot(TConditionRoot *root);
    QString FileExtension; // empty: no load and save dialogs
    QString DefaultFile; // empty: no quick load and save

    void AddCondition(TBasicCustomCondition *condition);
    void AddConditionOfClass(const TConditionClass &cls);

    // The condition of a node, found by its serial in the live tree (null
    // when it has gone, even before the posted rebuild).
    TBasicCustomCondition *ConditionOf(const QTreeWidgetItem *item) const;
    TBasicCustomCondition *SelectedCondition() const;
    QTreeWidgetItem *ItemOf(const TBasicCustomCondition *condition) const;

    // Fills the context menu for the current selection.
    void FillMenu(QMenu &menu);
    // Makes the nodes match the conditions now.
    void Rebuild();

    static constexpr const char *MimeType = "application/x-quarvel-condition";

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    TBasicCustomCondition *Target() const;
    QTreeWidgetItem *ItemOfSerial(uint32_t serial) const;
    void RootStructureChanged(TBasicCustomCondition *sender);
    void RebuildLevel(QTreeWidgetItem *parentItem, const std::vector<TBasicCustomCondition *> &conditions);
    TCustomContainerCondition *DropTarget(
        const QMimeData *data, const QPoint &pos, TBasicCustomCondition *&dragged) const;

    void EditSelected();
    void DeleteSelected();
    void ClearSelected();
    void InvertSelected();
    void LoadFrom(const QString &fileName);
    void SaveTo(const QString &fileName);
    void LoadWithDialog();
    void SaveWithDialog();
    bool CanLoadDefault() const;
    // Runs a command; its error is shown, never passed on into Qt.
    void Guarded(const std::function<void()> &command);

    TConditionRoot *FRoot = nullptr;
    bool FRebuildPosted = false;
};

class TConditionsSelectList : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TConditionsSelectList(QWidget *parent = nullptr);
    ~TConditionsSelectList() override;

    TConditionsVisualTree *Tree() const { return FTree; }
    void SetTree(TConditionsVisualTree *tree);
    // Brings the entries in line with the registry, the root's allowed
    // classes and the prototypes; surviving entries keep their state.
    void Refresh();

    TCustomConditionList Prototypes { nullptr, true };
    uint32_t Generation() const { return FGeneration; }

    // The prepared condition of an entry, null for class entries and headings.
    TBasicCustomCondition *PrototypeOf(const QTreeWidgetItem *item) const;
    // Adds the entry's condition to the tree (leaf entries only).
    void AddEntry(QTreeWidgetItem *item);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    class TEntry;
    TEntry *FindEntry(const std::function<bool(const TEntry &)> &match) const;
    TEntry *Heading(const TConditionClass *cls, const QString &subCategory);
    void Confirm(QTreeWidgetItem *item);
    void DropOutdated(QTreeWidgetItem *parent);

    TConditionsVisualTree *FTree = nullptr;
    uint32_t FGeneration = 0;
};
