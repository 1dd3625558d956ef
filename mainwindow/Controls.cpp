// The main window's sixteen controls. Each is created, registered, given its settings and only
// then bound, so that nothing its settings raise reaches a handler while the window is built.
#include "controls/CustomButton.h"
#include "controls/CustomCheckbox.h"
#include "controls/CustomIconButton.h"
#include "controls/CustomPopupMenu.h"
#include "controls/Placement.h"
#include "controls/Pictures.h"
#include "mainwindow/MainWindow.h"

namespace {

using Placement::CanvasSettings;
using Placement::LabelSettings;
using Placement::Place;

// Before opening, an icon button gets an empty caption, a black outline of width 1, black text and
// its tooltip. CustomIconButton::Event_Open sets the outline and text to white when it runs.
void IconButtonSettings(CustomIconButton& b, const String& tooltip) {
  CanvasSettings(b);
  b.SetCaption("");
  b.SetOutline(0x000000);
  b.OutlineThickness = 1;
  b.SetTextColor(0x000000);
  b.SetTooltip(tooltip);
}

}  // namespace

// The layout keeps a 10-pixel margin in the 620 x 634 window. The listbox runs from x 10 to 610
// and from y 286 to 594, and the footer canvases at y 604 end at 624.
void MainWindow::_CreateControls0() {
  {
    auto c = NewControl<Listbox>("ItemsListbox");
    // The only control here locked to all four edges.
    Place(*c, 10, 286, 600, 308, {.left = true, .top = true, .right = true, .bottom = true}, 0);
    c->SetHasBorder(true);
    c->SetColumnCount(1);
    c->SetDefaultRowHeight(20);
    c->SetHasHeader(false);
    c->SetHasHorizontalScrollbar(false);
    c->SetHasVerticalScrollbar(true);
    c->DropIndicatorVisible = false;
    c->SetAllowFocusRing(false);
    c->SetFontName("System");
    c->SetFontSize(14);
    c->AllowAutoHideScrollbars = true;
    c->AllowResizableColumns = false;
    c->SetAllowRowDragging(true);
    c->AllowRowReordering = false;
    c->AllowExpandableRows = false;
    c->RequiresSelection = true;
    c->SetRowSelectionType(1);
    c->CellBackgroundPaint.AddHandler(this, &MainWindow::ItemsListbox_CellBackgroundPaint);
    c->CellTextPaint.AddHandler(this, &MainWindow::ItemsListbox_CellTextPaint);
    c->Open.AddHandler(this, &MainWindow::ItemsListbox_Open);
    c->DropObject.AddHandler(this, &MainWindow::ItemsListbox_DropObject);
    c->KeyDown.AddHandler(this, &MainWindow::ItemsListbox_KeyDown);
    c->ConstructContextualMenu.AddHandler(this, &MainWindow::ItemsListbox_ConstructContextualMenu);
    c->ContextualMenuAction.AddHandler(this, &MainWindow::ItemsListbox_ContextualMenuAction);
    c->MouseDown.AddHandler(this, &MainWindow::ItemsListbox_MouseDown);
  }
  {
    auto c = NewControl<CustomPopupMenu>("FormatPopupMenu");
    // Shares the row at y 169 with EditFiltersButton: both are 109 x 24, this one at the left
    // margin and that one ending at x 610.
    Place(*c, 10, 169, 109, 24, {.top = true, .right = true}, 2);
    CanvasSettings(*c);
    // The menu has no rows yet, so index 0 names no row and SelectedText gives an empty string
    // until rows are added.
    c->SetListIndex(0);
    c->Change.AddHandler(this, &MainWindow::FormatPopupMenu_Change);
  }
  {
    auto c = NewControl<CustomCheckbox>("IgnoreBackToBackDoublesCheckbox");
    // The three checkboxes sit 28 pixels apart, at y 200, 228 and 256. Each 20-pixel label starts
    // 2 pixels lower, which centres it on the 24-pixel box, and at x 46, 12 pixels right of the
    // box.
    Place(*c, 10, 256, 24, 24, {.left = true, .top = true}, 3);
    CanvasSettings(*c);
    c->SetValue(false);
    c->Action.AddHandler(this, &MainWindow::IgnoreBackToBackDoublesCheckbox_Action);
  }
  {
    auto c = NewControl<Label>("IgnoreBackToBackDoublesLabel");
    Place(*c, 46, 258, 177, 20, {.left = true, .top = true}, 4);
    // The default look is 12-pixel regular single-line text in the default colour, left to the
    // label's default alignment.
    LabelSettings(*c, "Ignore back-to-back doubles", {});
  }
  {
    auto c = NewControl<Canvas>("BrantelCanvas");
    // Bottom-right footer: 534 plus 76 ends at the 610 margin.
    Place(*c, 534, 604, 76, 20, {.right = true, .bottom = true}, 6);
    CanvasSettings(*c);
    c->Paint.AddHandler(this, &MainWindow::BrantelCanvas_Paint);
    c->MouseDown.AddHandler(this, &MainWindow::BrantelCanvas_MouseDown);
    c->MouseEnter.AddHandler(this, &MainWindow::BrantelCanvas_MouseEnter);
    c->MouseExit.AddHandler(this, &MainWindow::BrantelCanvas_MouseExit);
  }
  {
    auto c = NewControl<Canvas>("BannerCanvas");
    // The banner spans the full 600-pixel content width, from y 10 to 160, above the other
    // controls.
    Place(*c, 10, 10, 600, 150, {.left = true, .top = true}, 7);
    CanvasSettings(*c);
    c->Paint.AddHandler(this, &MainWindow::BannerCanvas_Paint);
    c->MouseDown.AddHandler(this, &MainWindow::BannerCanvas_MouseDown);
    c->MouseEnter.AddHandler(this, &MainWindow::BannerCanvas_MouseEnter);
    c->MouseExit.AddHandler(this, &MainWindow::BannerCanvas_MouseExit);
  }
  {
    auto c = NewControl<CustomButton>("EditFiltersButton");
    Place(*c, 501, 169, 109, 24, {.top = true, .right = true}, 5);
    CanvasSettings(*c);
    c->SetCaption("Edit Filters");
    c->Action.AddHandler(this, &MainWindow::EditFiltersButton_Action);
  }
  {
    auto c = NewControl<CustomCheckbox>("UseFiltersCheckbox");
    Place(*c, 10, 200, 24, 24, {.left = true, .top = true}, 8);
    CanvasSettings(*c);
    c->SetValue(false);
    c->Action.AddHandler(this, &MainWindow::UseFiltersCheckbox_Action);
  }
  {
    auto c = NewControl<Label>("UseFiltersLabel");
    Place(*c, 46, 202, 73, 20, {.left = true, .top = true}, 9);
    LabelSettings(*c, "Use filters", {});
  }
  {
    auto c = NewControl<CustomCheckbox>("AddIndexNumbersCheckbox");
    Place(*c, 10, 228, 24, 24, {.left = true, .top = true}, 10);
    CanvasSettings(*c);
    c->SetValue(false);
    c->Action.AddHandler(this, &MainWindow::AddIndexNumbersCheckbox_Action);
  }
  {
    auto c = NewControl<Label>("AddIndexNumbersLabel");
    Place(*c, 46, 230, 126, 20, {.left = true, .top = true}, 11);
    LabelSettings(*c, "Add index numbers", {});
  }
  {
    auto c = NewControl<Canvas>("VorlynCanvas");
    // Bottom-left footer at the left margin, on the same line as BrantelCanvas.
    Place(*c, 10, 604, 49, 20, {.left = true, .bottom = true}, 12);
    CanvasSettings(*c);
    c->Paint.AddHandler(this, &MainWindow::VorlynCanvas_Paint);
  }
  {
    auto c = NewControl<CustomIconButton>("SaveButton");
    // Set before Place. If save512 gives a null picture, the button has no icon, since Event_Paint
    // draws one only when it is set.
    c->SetIcon(save512());
    // The three icon buttons are 32 pixels wide with 3-pixel gaps: x 508 to 540, 543 to 575 and
    // 578 to 610.
    Place(*c, 543, 248, 32, 32, {.left = true, .top = true}, 13);
    IconButtonSettings(*c, "Save all items to a text file");
    c->Action.AddHandler(this, &MainWindow::SaveButton_Action);
  }
  {
    auto c = NewControl<CustomIconButton>("CopyButton");
    c->SetIcon(copy512());
    Place(*c, 508, 248, 32, 32, {.top = true, .right = true}, 14);
    IconButtonSettings(*c, "Copy all items to the clipboard");
    c->Action.AddHandler(this, &MainWindow::CopyButton_Action);
  }
  {
    auto c = NewControl<Label>("CopyInfoLabel");
    Place(*c, 226, 258, 272, 20, {.left = true, .top = true}, 15);
    // Its right edge at 226 plus 272, that is 498, stays 10 pixels left of the copy button at 508,
    // and the text is right-aligned against it.
    LabelSettings(*c, "Items copied to the clipboard", {.size = 0, .color = 0x20FEFE, .alignment = Label::AlignRight});
    // Hidden after Place, because Place always makes a control visible.
    c->SetVisible(false);
  }
  {
    auto c = NewControl<CustomIconButton>("ClearButton");
    c->SetIcon(broom());
    Place(*c, 578, 248, 32, 32, {.left = true, .top = true}, 16);
    IconButtonSettings(*c, "Clear the list");
    c->Action.AddHandler(this, &MainWindow::ClearButton_Action);
  }
}
