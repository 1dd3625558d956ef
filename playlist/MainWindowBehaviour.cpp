// The main window's open and close events, option handlers and menu commands.
#include "app/App.h"
#include "mainwindow/MainWindow.h"
#include "platform/Dialogs.h"

namespace {
const char* const kOnlineManualURL = "https://brantel.example.com/vorlyn.html";
}

void MainWindow::Event_Open() {}

void MainWindow::Event_Close() {}

bool MainWindow::_FileEditFilters_Action() { return true; }

bool MainWindow::_HelpAbout_Action() {
  MessageBox(String("Vorlyn 2") + "\n" + "" + "\n" + "Version " + App()->Version);
  return true;
}

bool MainWindow::_HelpOnlineManual_Action() {
  ShowURL(kOnlineManualURL);
  return true;
}

void MainWindow::RefreshListbox() {}
