// Temporary definitions until the playlist handlers land; removed with them.
#include "mainwindow/MainWindow.h"

// Both paint handlers draw nothing and return false.
bool MainWindow::ItemsListbox_CellBackgroundPaint(Listbox&, Graphics&, int64, int64) { return false; }
bool MainWindow::ItemsListbox_CellTextPaint(Listbox&, Graphics&, int64, int64, int64, int64) { return false; }
void MainWindow::ItemsListbox_Open(Listbox&) {}
void MainWindow::ItemsListbox_DropObject(Listbox&, DragItem&, int64) {}
// Returns true, so every key stops here and none reaches the list, but no key removes a row.
bool MainWindow::ItemsListbox_KeyDown(Listbox&, const String&) { return true; }
bool MainWindow::ItemsListbox_ConstructContextualMenu(Listbox&, MenuItem&, int64, int64) { return false; }
bool MainWindow::ItemsListbox_ContextualMenuAction(Listbox&, MenuItem&) { return false; }
bool MainWindow::ItemsListbox_MouseDown(Listbox&, int64, int64) { return false; }
void MainWindow::SaveButton_Action(CustomIconButton&) {}
void MainWindow::CopyButton_Action(CustomIconButton&) {}
void MainWindow::ClearButton_Action(CustomIconButton&) {}
// Does nothing, so the option handlers and the filter sheet's Ok leave the rows as they are.
void MainWindow::RefreshListbox() {}
