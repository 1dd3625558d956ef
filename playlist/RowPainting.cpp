// The list's cells in the dark scheme: striped rows, a blue highlight, framed cells, white text.
#include "mainwindow/MainWindow.h"

namespace {
constexpr Color kEvenRow = 0x202020;
constexpr Color kOddRow = 0x353535;
constexpr Color kSelected = 0x3015FF;
constexpr Color kFrame = 0x404040;
constexpr Color kText = 0xFFFFFF;
}  // namespace

bool MainWindow::ItemsListbox_CellBackgroundPaint(Listbox& sender, Graphics& g, int64 row, int64 /*column*/) {
  // The stripe follows the row's place in the list, not the item behind it.
  const bool selected = row >= 0 && sender.Selected(row);
  g.ForeColor = selected ? kSelected : (row % 2 == 0 ? kEvenRow : kOddRow);
  g.FillRect(0, 0, g.Width(), g.Height());
  g.ForeColor = selected ? kSelected : kFrame;
  g.DrawRect(0, 0, g.Width(), g.Height());
  return true;
}

bool MainWindow::ItemsListbox_CellTextPaint(Listbox& /*sender*/, Graphics& g, int64 /*row*/, int64 /*column*/,
                                            int64 /*x*/, int64 /*y*/) {
  g.ForeColor = kText;
  return false;
}
