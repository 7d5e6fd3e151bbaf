#pragma once

// The header's pop-up menu that shows and hides a table's columns: one
// checked entry per column, titled as its header; the last shown column
// cannot be hidden, so the table never loses all of them.

class QHeaderView;
class QMenu;

// Fills the menu with the header's columns as they are now.
void FillColumnsMenu(QMenu &menu, QHeaderView *header);
// Shows that menu on a right click on the header.
void AttachColumnsMenu(QHeaderView *header);
