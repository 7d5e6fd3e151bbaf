#pragma once

// The main window's side of the updater: its menu item "Обновить...", its
// update button, the update check of the settings window and the hooks the
// updater calls back (the update button, the close request before a restart).
// Kept apart so that the main window only calls these.

class TQuarvelForm;

// Wires the window's controls to the updater and lends it the window's hooks.
void HookUpdater(TQuarvelForm &form);
// Starts the background check when "Misc"/"UpdateAutoCheck" is set.
void StartAutoUpdateCheck();
// The updater shown at once (the data-file question's answer).
void OpenUpdater();
