// The main window's controls: created, registered, given their settings, then bound.
#include "mainwindow/MainWindow.h"

void MainWindow::_CreateControls0() {}
