/*
 * Keeps a register of named side windows, made lazily and freed in reverse order. Entries are
 * found by name, ignoring case. Each holds its spec and a QPointer to the made window, which
 * becomes null once that widget is deleted, so Window then makes a new one. FMadeOrder records
 * every window made, with its placement mode, for CloseAll to save and delete from the last one
 * back. SaveVisible runs only once, so the state saved before the windows close is not overwritten
 * later.
 */
#include "windows/SideWindows.h"

TSideWindows::TSideWindows(QWidget *owner, std::function<bool()> restoreWindowPos)
    : FOwner(owner)
    , FRestoreWindowPos(std::move(restoreWindowPos))
{ }

TSideWindows::~TSideWindows()
{
    CloseAll();
}

TSideWindows::TEntry *TSideWindows::FindEntry(const QString &name)
{
    for (TEntry &entry : FEntries) {
        // Names are compared ignoring case, as everywhere in the register.
        if (entry.Spec.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

const TSideWindows::TEntry *TSideWindows::FindEntry(const QString &name) const
{
    // Shares the search with the non-const overload; the entry is only read here.
    return const_cast<TSideWindows *>(this)->FindEntry(name);
}

void TSideWindows::Register(TSideWindow window)
{
    if (TEntry *entry = FindEntry(window.Name)) {
        // Only the spec is replaced; an already made window stays in Made.
        entry->Spec = std::move(window);
        return;
    }
    FEntries.push_back({ std::move(window), nullptr });
}

bool TSideWindows::IsRegistered(const QString &name) const
{
    return FindEntry(name) != nullptr;
}

QWidget *TSideWindows::Find(const QString &name) const
{
    const TEntry *entry = FindEntry(name);
    return entry ? entry->Made.data() : nullptr;
}

QWidget *TSideWindows::Window(const QString &name)
{
    TEntry *entry = FindEntry(name);
    if (!entry || !entry->Spec.Create)
        return nullptr;
    // The QPointer is null after the window is deleted, so a window closed elsewhere is made anew.
    if (entry->Made)
        return entry->Made;
    QWidget *window = entry->Spec.Create(FOwner);
    if (!window)
        return nullptr;
    // SaveFormVisible and the placement find the window by this name.
    if (window->objectName().compare(entry->Spec.Name, Qt::CaseInsensitive) != 0)
        window->setObjectName(entry->Spec.Name);
    entry->Made = window;
    FMadeOrder.push_back({ window, entry->Spec.Placement });
    // Restores only when the placement is not Own and the callback says yes; a Position placement
    // restores the position alone.
    if (entry->Spec.Placement != TSidePlacement::Own && FRestoreWindowPos && FRestoreWindowPos())
        RestoreFormPlacement(window,
            entry->Spec.Placement == TSidePlacement::PositionAndSize ? TPlacementPart::Position | TPlacementPart::Size
                                                                     : TPlacementParts(TPlacementPart::Position));
    return window;
}

QWidget *TSideWindows::Show(const QString &name)
{
    QWidget *window = Window(name);
    if (!window)
        return nullptr;
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void TSideWindows::ReopenAtStart()
{
    for (const TEntry &entry : FEntries) {
        // Skips windows that do not reopen, and windows whose stored flag is false or missing.
        if (!entry.Spec.Reopen || !ReadFormVisible(FormSection(entry.Spec.Name), false))
            continue;
        // Shown behind the main window, which keeps the activation it just got.
        if (QWidget *window = Window(entry.Spec.Name))
            window->show();
    }
}

void TSideWindows::SaveVisible()
{
    // Later calls return at once, so a call made after the windows are hidden cannot overwrite the
    // state saved first.
    if (FVisibleSaved)
        return;
    FVisibleSaved = true;
    for (const TEntry &entry : FEntries) {
        if (entry.Spec.Reopen)
            SaveFormVisible(entry.Spec.Name);
    }
}

void TSideWindows::CloseAll()
{
    SaveVisible();
    while (!FMadeOrder.empty()) {
        // A window already deleted leaves a null pointer and is skipped. Position and size are
        // both saved even when only the position is restored.
        const auto [window, placement] = FMadeOrder.back();
        FMadeOrder.pop_back();
        if (!window)
            continue;
        if (placement != TSidePlacement::Own)
            SaveFormPlacement(window, TPlacementPart::Position | TPlacementPart::Size);
        // Deleted from the last made back to the first.
        delete window.data();
    }
}
