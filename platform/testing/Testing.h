// Drives the platform the way a person would, for tests (offscreen).
#pragma once
#include <functional>
#include "../Control.h"
#include "../Core.h"
#include "../Graphics.h"
#include "../Listbox.h"
#include "../Window.h"

namespace Testing {

// Sets the offscreen platform and makes the GUI application object.
void InitApplication(int& argc, char** argv);
void ProcessEvents(int ms = 0);
// Processes events until cond holds or timeoutMs has passed; answers cond's last value.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs);
// Drops every deferred call still pending (Timer::CallLater on real timers) without running it:
// at the end of a test what they captured may be gone.
void StopPendingTimers();

// Mouse, at control coordinates; the release goes where the platform sends it (the pressing widget).
void MousePress(Control& c, int x, int y, bool right = false);
void MouseRelease(Control& c, int x, int y, bool right = false);
void Click(Control& c, int x, int y);
void MouseEnter(Control& c);
void MouseExit(Control& c);
// A contextual click: the press and the contextual-menu request.
void ContextClick(Control& c, int x, int y);
// Keys by name: "Backspace", "Delete", "Up", "Down", "Left", "Right", "Return", "Shift+Return", "Tab",
// or one character.
void PressKey(Control& c, const String& key);
void TypeText(Control& c, const String& text);
// A key pressed while w is in front: it goes to the control that holds w's keyboard focus (to
// the window itself when none does), as the platform routes it.
void PressKeyInWindow(Window& w, const String& key);

// A real drop of files (text/uri-list of file URLs, each path's bytes percent-encoded), of any
// URIs (one a line, CR LF after each), of a text/uri-list given byte for byte, or of plain text.
// The list reaches the drop exactly as given, as from an X11 drag source. The drops of URIs
// answer how often the list was fetched from the source.
int DropFiles(Listbox& list, const std::vector<String>& paths);
int DropURIs(Listbox& list, const std::vector<String>& uris);
int DropURIList(Listbox& list, const String& bytes);
// The file URLs that DropFiles sends for these paths.
std::vector<String> FileURIs(const std::vector<String>& paths);
void DropText(Listbox& list, const String& text);

// Renders what the person would see, at 1 device pixel per logical pixel.
std::shared_ptr<Picture> Render(Control& c);
std::shared_ptr<Picture> Render(Window& w);  // the content area

// Shows the real save dialog (not the seam's) for FolderItem::ShowSaveFileDialog, reads what it
// offers and cancels it.
struct SaveDialogOffer {
  String Folder;     // the folder it opens in
  String FileName;   // the proposed file name
  std::vector<String> Filters;
  bool Shown = false;
};
SaveDialogOffer OfferOfSaveDialog(const String& filter, const String& defaultName);

// Runs `show` with the real message boxes and dialogs in place of the seams' answers, reads the
// first box it opens, and closes that box without pressing a button (a dialog's cancel answer).
struct ShownText {
  String Text;             // the label's text
  String Shown;            // the characters a person sees there, each line break as LF
  bool PlainText = false;  // shown as plain text: no markup rendered, nothing a link
};
// A rectangle in screen coordinates (logical pixels).
struct ScreenArea {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Contains(const ScreenArea& a) const {
    return a.Left >= Left && a.Top >= Top && a.Left + a.Width <= Left + Width && a.Top + a.Height <= Top + Height;
  }
};
struct ShownMessageBox {
  bool Shown = false;
  String Title;                    // the window's own title
  ShownText Message, Explanation;  // the main text and the smaller one under it
  ScreenArea Frame;                // the box's window, its frame included
  ScreenArea Available;            // the part of the box's screen that windows may take
  std::vector<ScreenArea> Buttons;  // each button shown
};
ShownMessageBox ReadMessageBox(const std::function<void()>& show);

// Shows the real save dialog (not the seam's) for FolderItem::ShowSaveFileDialog, types `typed`
// into its name field and accepts it. When the dialog asks whether to replace a file, the
// question is kept and answered with yes. Answers the chosen path ("" when none).
struct SaveDialogAnswer {
  String Path;
  String OverwriteQuestion;  // "" when none was asked
};
SaveDialogAnswer TypeIntoSaveDialog(const String& filter, const String& defaultName, const String& typed);

// Closes w as its title bar's close button does.
void CloseByUser(Window& w);

// Triggers the menu bar's item of that name in w, as a person choosing it.
void ChooseMenuItem(Window& w, const String& itemName);
// The texts of the menus shown in w's menu bar, e.g. "&File"; each with its entries' texts and
// shortcuts as shown ("Ctrl+Q").
struct MenuEntry {
  String Name, Text, Shortcut;
  bool Separator = false;
  std::vector<MenuEntry> Entries;
};
std::vector<MenuEntry> ShownMenus(Window& w);

struct WindowInfo {
  int ContentWidth = 0, ContentHeight = 0;
  bool FixedSize = false, CloseButton = false, MinimizeButton = false, MaximizeButton = false;
  bool Visible = false, Modal = false;
  String Title;
};
WindowInfo Info(Window& w);

// The cursor shown over a control.
MouseCursor CursorOver(Control& c);
bool IsShown(Control& c);

// How many picture files the platform has decoded so far (Picture::Open, PictureFiles), and how
// many bytes of them reached Qt's decoders.
int64 PicturesDecoded();
int64 PictureBytesDecoded();
// The bytes of text (keys and values) that a picture's decoder left in it.
int64 PictureTextBytes(Picture& picture);
// A picture file's bytes as Qt alone decodes them (QImage::fromData: nothing trimmed, no format
// refused), held as Picture holds its pixels; nullptr when Qt finds no picture in them.
std::shared_ptr<Picture> PictureAsQtDecodes(const String& bytes);
// Every pixel of a picture, row by row, as it holds them (&hAARRGGBB, premultiplied).
std::vector<uint32_t> PixelsOf(Picture& picture);

// Transfers under way in the whole program: those waiting their turn in the transfer queue,
// requests of the platform's HTTP client and asynchronous child processes (the curl transport). A
// transfer counts until its events have been raised, or its owner ended it.
int64 TransfersUnderWay();
// Processes events until no more than `remaining` transfers are under way; false when timeoutMs
// passed first.
bool WaitForTransfers(int timeoutMs, int64 remaining = 0);

// Makes the platform's HTTP client trust the certificate authority in pemFile, as a program does by
// adding it to Qt's default TLS configuration. False when the file holds no certificate.
// ForgetTrustedAuthorities returns to the configuration before the first call.
bool TrustCertificateAuthority(const String& pemFile);
void ForgetTrustedAuthorities();

}  // namespace Testing
