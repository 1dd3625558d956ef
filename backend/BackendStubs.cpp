// Temporary definitions until the banner strip and logos land; removed with them.
#include "mainwindow/MainWindow.h"

// Every handler here draws nothing and reacts to nothing. Each MouseDown returns false, the same
// value the click handlers return after opening their address.
void MainWindow::BrantelCanvas_Paint(Canvas&, Graphics&, const std::vector<Rect>&) {}
bool MainWindow::BrantelCanvas_MouseDown(Canvas&, int64, int64) { return false; }
void MainWindow::BrantelCanvas_MouseEnter(Canvas&) {}
void MainWindow::BrantelCanvas_MouseExit(Canvas&) {}
void MainWindow::BannerCanvas_Paint(Canvas&, Graphics&, const std::vector<Rect>&) {}
bool MainWindow::BannerCanvas_MouseDown(Canvas&, int64, int64) { return false; }
void MainWindow::BannerCanvas_MouseEnter(Canvas&) {}
void MainWindow::BannerCanvas_MouseExit(Canvas&) {}
void MainWindow::VorlynCanvas_Paint(Canvas&, Graphics&, const std::vector<Rect>&) {}
// Arms no deferred call, so no banner rotation chain starts from this definition.
void MainWindow::NextBanner() {}
