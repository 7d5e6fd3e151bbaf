#pragma once

// The side windows the main window opens: each is registered once with the
// name its placement is kept under and a function that makes it, and is then
// made the first time it is asked for and kept. The register restores a
// window's placement as it is made (when windows restore their positions),
// stores at the end whether the windows that reopen at start were shown,
// reopens them at the next start, and at the end saves each window's placement
// and frees the windows, the last made first.

#include "app/WindowPlacement.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

// What the register does with a window's placement.
enum class TSidePlacement {
    Own, // the window restores and saves its own (or keeps none)
    Position, // position restored; position and size saved
    PositionAndSize, // both restored and saved
};

struct TSideWindow
{
    // The window's object name; its settings section is FormSection(Name).
    QString Name;
    // Makes the window with the given owner (the main window).
    std::function<QWidget *(QWidget *owner)> Create;
    TSidePlacement Placement = TSidePlacement::PositionAndSize;
    // Whether it is shown is stored at the end ("visible"), and it reopens at start.
    bool Reopen = false;
};

class TSideWindows
{
public:
    // restoreWindowPos answers whether windows restore their placement now.
    TSideWindows(QWidget *owner, std::function<bool()> restoreWindowPos);
    ~TSideWindows();
    TSideWindows(const TSideWindows &) = delete;
    TSideWindows &operator=(const TSideWindows &) = delete;

    // A second registration of a name replaces the first (its window stays).
    void Register(TSideWindow window);
    bool IsRegistered(const QString &name) const;

    // The window when it has been made and still exists; null otherwise.
    QWidget *Find(const QString &name) const;
    // The window, made now when it does not exist; null for a name not registered.
    QWidget *Window(const QString &name);
    template<class T> T *Window(const QString &name) { return qobject_cast<T *>(Window(name)); }
    // Makes the window when needed, shows it and brings it to the front.
    QWidget *Show(const QString &name);

    // Shows the reopening windows whose stored state says they were shown, in
    // the order they were registered. The caller decides whether windows
    // restore their positions at all.
    void ReopenAtStart();
    // Stores whether each reopening window is shown, once: the first call
    // counts, while the windows are still on screen.
    void SaveVisible();
    // SaveVisible, then saves the placement of every window made and frees
    // them, the last made first. Called by the owner before what the windows
    // follow goes; the destructor calls it too.
    void CloseAll();

private:
    struct TEntry
    {
        TSideWindow Spec;
        QPointer<QWidget> Made;
    };
    TEntry *FindEntry(const QString &name);
    const TEntry *FindEntry(const QString &name) const;

    QWidget *FOwner;
    std::function<bool()> FRestoreWindowPos;
    std::vector<TEntry> FEntries;
    std::vector<std::pair<QPointer<QWidget>, TSidePlacement>> FMadeOrder;
    bool FVisibleSaved = false;
};
