// The filter editor: a sheet over the main window with one text area per filter list.
#include "playlist/FiltersWindow.h"

#include "controls/CustomButton.h"
#include "controls/Placement.h"
#include "controls/Utils.h"
#include "mainwindow/MainWindow.h"
#include "platform/Text.h"
#include "settings/Settings.h"

namespace {

using Placement::LabelLook;
using Placement::LabelSettings;
using Placement::Place;

// Gives both filter areas the same look, applied right after each is created. The text is emptied
// here and filled only by ShowModalWithin.
void TextAreaSettings(TextArea& t) {
  t.SetBackgroundColor(0xADADAD);
  t.SetTextColor(0x000000);
  t.SetHasBorder(true);
  t.SetFontName("System");
  t.SetFontSize(0);
  t.AllowStyledText = true;
  t.HideSelection = true;
  t.AllowSpellChecking = false;
  t.MaximumCharactersAllowed = 0;
  // Tab must move to the other list, not end up inside a filter.
  t.SetAllowTabs(false);
  t.SetHasVerticalScrollbar(true);
  t.SetHasHorizontalScrollbar(false);
  t.SetText("");
}

// Canvas-style setup for the sheet's two buttons, with an empty tooltip and the given caption.
void ButtonSettings(CustomButton& b, const String& caption) {
  Placement::CanvasSettings(b);
  b.SetTooltip("");
  b.SetCaption(caption);
}

}  // namespace

// Registers the three events this class overrides under ClassName; IsEventImplemented looks events
// up by the same name.
FiltersWindow::FiltersWindow() { Window::_RegisterEvents(ClassName, {"CreateControls", "Layout", "Paint"}); }

FiltersWindow::~FiltersWindow() = default;

void FiltersWindow::Layout() {
  SetWidth(530);
  SetHeight(430);
  // Recorded only: the sheet is not resizable and keeps 530 x 430.
  MinimumWidth = 450;
  MaximumWidth = 450;
  MinimumHeight = 300;
  MaximumHeight = 300;
  // The window is a sheet over its parent, and the close, minimize, maximize and full-screen
  // buttons are all off. Ok and Cancel both end it through CloseSheet.
  SetType(TypeSheet);
  SetTitle("Edit Filters");
  SetHasCloseButton(false);
  SetHasMinimizeButton(false);
  SetHasMaximizeButton(false);
  SetHasFullScreenButton(false);
  SetResizeable(false);
  Composite = false;
  FullScreen = false;
  MacProcID = 0;
  DefaultLocation = 0;
  // Shown only through ShowModalWithin.
  SetVisible(false);
  SetHasBackgroundColor(true);
  SetBackgroundColor(0x202020);
  MenuBarVisible = true;
  LiveResize = true;
}

void FiltersWindow::CreateControls() { _CreateControls0(); }

// Creates each control under a name and places it. The accessors below find controls by these same
// names, so a rename must change both places.
void FiltersWindow::_CreateControls0() {
  // CR breaks the two example labels, putting the example on its own line above its explanation.
  const String cr = Text::Chr(13);
  {
    auto c = NewControl<CustomButton>("OkButton");
    // Ok and Cancel lock right and bottom, so they stay in the lower-right corner.
    Place(*c, 328, 397, 89, 24, {.right = true, .bottom = true}, 9);
    ButtonSettings(*c, "Ok");
    c->Action.AddHandler(this, &FiltersWindow::OkButton_Action);
  }
  {
    auto c = NewControl<Label>("RemoveSongsFilterLabel");
    Place(*c, 274, -1, 207, 38, {.left = true, .top = true}, 7);
    LabelSettings(*c, "Remove songs filter", {.size = 20, .bold = true});
  }
  {
    auto c = NewControl<Label>("RemoveWordsFilterLabel");
    Place(*c, 12, -1, 209, 38, {.left = true, .top = true}, 6);
    LabelSettings(*c, "Remove words filter", {.size = 20, .bold = true});
  }
  {
    auto c = NewControl<TextArea>("RemoveWordsTextArea");
    // The words area locks left, top and bottom; the songs area locks right, top and bottom. Each
    // keeps its side and stretches with the height.
    Place(*c, 12, 162, 244, 223, {.left = true, .top = true, .bottom = true}, 10);
    TextAreaSettings(*c);
  }
  {
    auto c = NewControl<TextArea>("RemoveSongsTextArea");
    Place(*c, 274, 162, 244, 223, {.top = true, .right = true, .bottom = true}, 11);
    TextAreaSettings(*c);
  }
  {
    auto c = NewControl<Label>("RemoveFiltersInfoLabel");
    Place(*c, 12, 40, 250, 33, {.left = true, .top = true}, 12);
    LabelSettings(*c, "In the box below, type any keywords that you want filtered out of your playlist",
                  {.size = 12, .multiline = true});
  }
  {
    auto c = NewControl<Label>("RemoveFiltersExampleLabel");
    Place(*c, 12, 96, 250, 51, {.left = true, .top = true}, 13);
    LabelSettings(*c, "Example: clean" + cr + "This will remove the word \"clean\" from the songs in the list",
                  {.size = 12, .italic = true, .multiline = true, .color = 0xFFFE0A});
  }
  {
    auto c = NewControl<Label>("RemoveSongsInfoLabel");
    Place(*c, 274, 40, 250, 55, {.left = true, .top = true}, 14);
    LabelSettings(*c,
                  "In the box below, type any keywords that show up within the tag of the song to remove the song "
                  "from the list",
                  {.size = 12, .multiline = true});
  }
  {
    auto c = NewControl<Label>("RemoveSongsExampleLabel");
    Place(*c, 274, 96, 250, 68, {.left = true, .top = true}, 15);
    LabelSettings(*c,
                  "Example: instrumental" + cr +
                      "This will remove any songs in the list that contains the word \"instrumental\" in the tag",
                  {.size = 12, .italic = true, .multiline = true, .color = 0xFFFE0A});
  }
  {
    auto c = NewControl<CustomButton>("CancelButton");
    Place(*c, 429, 397, 89, 24, {.right = true, .bottom = true}, 16);
    ButtonSettings(*c, "Cancel");
    c->Action.AddHandler(this, &FiltersWindow::CancelButton_Action);
  }
  {
    auto c = NewControl<Label>("ExtraInfoLabel");
    Place(*c, 12, 397, 250, 22, {.left = true, .bottom = true}, 17);
    LabelSettings(*c, "One keyword or phrase per line", {.size = 14, .italic = true});
  }
}

// ---- control accessors ----
std::shared_ptr<CustomButton> FiltersWindow::OkButton() { return ControlAs<CustomButton>("OkButton"); }
std::shared_ptr<Label> FiltersWindow::RemoveSongsFilterLabel() { return ControlAs<Label>("RemoveSongsFilterLabel"); }
std::shared_ptr<Label> FiltersWindow::RemoveWordsFilterLabel() { return ControlAs<Label>("RemoveWordsFilterLabel"); }
std::shared_ptr<TextArea> FiltersWindow::RemoveWordsTextArea() { return ControlAs<TextArea>("RemoveWordsTextArea"); }
std::shared_ptr<TextArea> FiltersWindow::RemoveSongsTextArea() { return ControlAs<TextArea>("RemoveSongsTextArea"); }
std::shared_ptr<Label> FiltersWindow::RemoveFiltersInfoLabel() { return ControlAs<Label>("RemoveFiltersInfoLabel"); }
std::shared_ptr<Label> FiltersWindow::RemoveFiltersExampleLabel() {
  return ControlAs<Label>("RemoveFiltersExampleLabel");
}
std::shared_ptr<Label> FiltersWindow::RemoveSongsInfoLabel() { return ControlAs<Label>("RemoveSongsInfoLabel"); }
std::shared_ptr<Label> FiltersWindow::RemoveSongsExampleLabel() { return ControlAs<Label>("RemoveSongsExampleLabel"); }
std::shared_ptr<CustomButton> FiltersWindow::CancelButton() { return ControlAs<CustomButton>("CancelButton"); }
std::shared_ptr<Label> FiltersWindow::ExtraInfoLabel() { return ControlAs<Label>("ExtraInfoLabel"); }

// ---- behaviour ----
void FiltersWindow::ShowModalWithin(Window& parent, std::shared_ptr<::Settings> settings) {
  // Using a Nil record is the framework's Nil object error, not a crash.
  if (!settings) throw NilObjectException("the filter editor needs a settings record");
  // Held until CloseSheet, because Ok writes the edited lists back into this record.
  mySettings = settings;
  // Every showing starts from the record, so text left from an earlier sheet never returns.
  RemoveWordsTextArea()->SetText(Text::Join(mySettings->WordFilters, EndOfLineChar()));
  RemoveSongsTextArea()->SetText(Text::Join(mySettings->SongFilters, EndOfLineChar()));
  Window::ShowModalWithin(parent);
}

namespace {

// The lines of text that hold more than white space, each kept exactly as typed.
std::vector<String> FilterLines(const String& text, const String& eol) {
  // Lines are kept untrimmed: "  rock " keeps its spaces, while "" and "   " are dropped.
  std::vector<String> out;
  for (const auto& line : Text::Split(text, eol))
    if (!Text::Trim(line).empty()) out.push_back(line);
  return out;
}

}  // namespace

void FiltersWindow::OkButton_Action(CustomButton& /*sender*/) {
  // Needs the record from ShowModalWithin and replaces both lists whole. Trace: a CR LF CR LF b
  // becomes a, four LFs, b once CR turns to LF, then a LF LF b. The split gives a, empty, b, and
  // FilterLines keeps only a and b.
  mySettings->WordFilters = FilterLines(StripCarriageReturn(RemoveWordsTextArea()->Text()), EndOfLineChar());
  mySettings->SongFilters = FilterLines(StripCarriageReturn(RemoveSongsTextArea()->Text()), EndOfLineChar());
  // Rebuilds the main list so the new filters show before the sheet closes.
  MainWindow()->RefreshListbox();
  CloseSheet();
}

// Cancel drops the typed text; the next showing refills the areas from the unchanged record.
void FiltersWindow::CancelButton_Action(CustomButton& /*sender*/) { CloseSheet(); }

void FiltersWindow::CloseSheet() {
  // Close keeps the sheet alive until the current event is over, so the record can go after it.
  Close();
  // The record stays with the main window; the sheet holds none until its next showing.
  mySettings.reset();
}

void FiltersWindow::Event_Paint(Graphics& g, const std::vector<Rect>& /*areas*/) {
  // Fills the whole sheet with the back colour, then Utils::DrawBorder draws the frame over it.
  g.ForeColor = BackColor();
  g.FillRect(0, 0, g.Width(), g.Height());
  Utils::DrawBorder(g);
}

bool FiltersWindow::IsEventImplemented(const String& eventName) const {
  return Window::_RuntimeIsEventHandled(ClassName, eventName);
}

// LF both joins the lists for display and splits the edited text, keeping the two in step.
String FiltersWindow::EndOfLineChar() const { return Text::Chr(10); }

// Turns CR and CRLF endings into LF and collapses each doubled LF pair, so what remains splits on
// EndOfLineChar.
String FiltersWindow::StripCarriageReturn(const String& text) const {
  const String lf = Text::Chr(10);
  // ReplaceAll is one left-to-right pass over non-overlapping pairs: LF LF LF gives LF LF.
  return Text::ReplaceAll(Text::ReplaceAll(text, Text::Chr(13), lf), lf + lf, lf);
}

// Looks the instance up by ClassName, the same key the constructor registers its events under.
std::shared_ptr<class FiltersWindow> FiltersWindow() {
  return ImplicitInstance<class FiltersWindow>(FiltersWindow::ClassName);
}
