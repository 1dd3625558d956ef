/*
 * Drives the Qt widgets behind controls and windows as a person would, for tests on the offscreen
 * platform. Input is built as Qt events and sent straight to a widget: the viewport of a scroll
 * area, or the focus widget of a window for keys. Pictures are read from the QImage a Picture
 * holds. The dialog readers start a 10 ms QTimer poll and then make the blocking call that shows
 * the dialog; inside that modal loop the poll finds the visible dialog, records what it shows, and
 * rejects or accepts it so the call returns. The seams for these dialogs are taken out during the
 * call so that the real Qt dialogs run.
 */
#include "Testing.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QThread>
#include <QEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "../Application.h"
#include "../Files.h"
#include "../Seams.h"
#include "../QtSupport.h"

namespace Testing {
namespace {

// Mouse events of a scroll area go to its viewport.
QWidget* MouseTarget(Control& c) {
  QWidget* w = c.Widget();
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area->viewport();
  return w;
}

void SendMouse(QEvent::Type type, Control& c, int x, int y, Qt::MouseButton button) {
  QWidget* w = MouseTarget(c);
  QPointF local(x, y);
  QPointF global = w->mapToGlobal(local.toPoint());
  // A press reports its own button as held; a release reports no button held, as the platform
  // reports it after the button goes up.
  Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, local, global, button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

void InitApplication(int& argc, char** argv) {
  // Offscreen is set only when the environment names no platform, so a run can choose another. It
  // must be set before Init, because the platform is chosen when the application object is made.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  Platform::Init(argc, argv);
}

void ProcessEvents(int ms) {
  QCoreApplication::processEvents();
  if (ms > 0) QTest::qWait(ms);
  // Runs pending deleteLater deletions, which processEvents alone leaves queued outside a running
  // event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void StopPendingTimers() {
  // Timer::CallLater hands its call to QTimer::singleShot with the application as context: a call
  // due at once is a queued call on the application object, a later one a single-shot timer
  // object that the event dispatcher owns.
  QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    // Copied first, because each delete takes the timer out of the dispatcher's children while the
    // loop walks them.
    const QObjectList children = dispatcher->children();
    for (QObject* child : children)
      if (qstrcmp(child->metaObject()->className(), "QSingleShotTimer") == 0) delete child;
  }
}

int64 PicturesDecoded() { return Picture::FilesDecoded(); }
int64 PictureBytesDecoded() { return Picture::BytesDecoded(); }

int64 PictureTextBytes(Picture& picture) {
  const QImage& image = picture.Image();
  int64 bytes = 0;
  // Sums the UTF-8 bytes of each key and its value; for example, key "Comment" (7 bytes) with
  // value "abc" (3 bytes) adds 10.
  for (const QString& key : image.textKeys()) bytes += key.toUtf8().size() + image.text(key).toUtf8().size();
  return bytes;
}

std::shared_ptr<Picture> PictureAsQtDecodes(const String& bytes) {
  const QImage image = QImage::fromData(QByteArray::fromStdString(bytes));
  // QImage::fromData gives a null image when Qt finds no picture in the bytes.
  return image.isNull() ? nullptr : std::make_shared<Picture>(image);
}

std::vector<uint32_t> PixelsOf(Picture& picture) {
  const QImage& image = picture.Image();
  std::vector<uint32_t> pixels;
  // Both sides are widened to size_t before multiplying, so a large picture's pixel count cannot
  // overflow int.
  pixels.reserve(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    // Each scan line is read for width pixels only, which leaves out any padding at the row's end.
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    pixels.insert(pixels.end(), row, row + image.width());
  }
  return pixels;
}

bool WaitUntil(const std::function<bool()>& cond, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!cond()) {
    // When time is up, cond is checked once more, so a condition that turned true during the last
    // round still answers true.
    if (timer.elapsed() >= timeoutMs) return cond();
    // Each round processes events for at most 10 ms, flushes deferred deletes, then sleeps 1 ms so
    // the loop does not spin.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(1);
  }
  return true;
}

void MousePress(Control& c, int x, int y, bool right) {
  SendMouse(QEvent::MouseButtonPress, c, x, y, right ? Qt::RightButton : Qt::LeftButton);
}
void MouseRelease(Control& c, int x, int y, bool right) {
  SendMouse(QEvent::MouseButtonRelease, c, x, y, right ? Qt::RightButton : Qt::LeftButton);
}
void Click(Control& c, int x, int y) {
  MousePress(c, x, y);
  MouseRelease(c, x, y);
}

void MouseEnter(Control& c) {
  QWidget* w = MouseTarget(c);
  QPointF p(1, 1);
  // The positions come from the mouse target (the viewport of a scroll area), but the event goes
  // to the control's own widget.
  QEnterEvent e(p, p, w->mapToGlobal(QPoint(1, 1)));
  QApplication::sendEvent(c.Widget(), &e);
}
void MouseExit(Control& c) {
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(c.Widget(), &e);
}

void ContextClick(Control& c, int x, int y) {
  MousePress(c, x, y, true);
  MouseRelease(c, x, y, true);
  QWidget* w = MouseTarget(c);
  // After the right press and release, the contextual-menu request is sent as a separate event to
  // the same target.
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(x, y), w->mapToGlobal(QPoint(x, y)));
  QApplication::sendEvent(w, &e);
}

namespace {
// Declared ahead so that PressKey and PressKeyInWindow can call it before its definition.
void SendKey(QWidget* w, const String& key);
}

void PressKey(Control& c, const String& key) { SendKey(c.Widget(), key); }

void PressKeyInWindow(Window& w, const String& key) {
  QWidget* top = w.Widget();
  // focusWidget is null when nothing in the window holds the focus.
  QWidget* target = top->focusWidget();
  SendKey(target ? target : top, key);
}

namespace {
void SendKey(QWidget* w, const String& key) {
  // Maps each key name to its Qt key and the text it types; arrow keys type no text.
  static const std::map<String, std::pair<Qt::Key, const char*>> named = {
      {"Backspace", {Qt::Key_Backspace, "\x08"}}, {"Delete", {Qt::Key_Delete, "\x7f"}},
      {"Up", {Qt::Key_Up, ""}},       {"Down", {Qt::Key_Down, ""}},
      {"Left", {Qt::Key_Left, ""}},   {"Right", {Qt::Key_Right, ""}},
      {"Return", {Qt::Key_Return, "\r"}}, {"Tab", {Qt::Key_Tab, "\t"}}};
  Qt::Key k;
  QString text;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  auto it = named.find(key);
  // Shift+Return is not in the table; it becomes Return with the Shift modifier.
  if (key == "Shift+Return") {
    k = Qt::Key_Return;
    text = "\r";
    modifiers = Qt::ShiftModifier;
  } else if (it != named.end()) {
    k = it->second.first;
    text = QString::fromLatin1(it->second.second);
  } else {
    text = Q(key);
    // For any other string, the key code is the upper-cased first character: "a" gives Qt::Key_A
    // with text "a". For "ab" the key is still Key_A, but the text is "ab". An empty string gives
    // key 0 and empty text.
    k = static_cast<Qt::Key>(text.isEmpty() ? 0 : text.at(0).toUpper().unicode());
  }
  QKeyEvent press(QEvent::KeyPress, k, modifiers, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, k, modifiers, text);
  QApplication::sendEvent(w, &release);
}
}  // namespace

// QTest::keyClicks sends a press and a release for each character.
void TypeText(Control& c, const String& text) { QTest::keyClicks(c.Widget(), Q(text)); }

std::shared_ptr<Picture> Render(Control& c) {
  QWidget* w = c.Widget();
  QWidget* parent = w->parentWidget();
  // Grabbing the parent over the control's rectangle includes whatever the parent paints there,
  // overlapping siblings too. A widget with no parent is grabbed alone.
  QImage img = parent ? parent->grab(w->geometry()).toImage() : w->grab().toImage();
  return std::make_shared<Picture>(img);
}

std::shared_ptr<Picture> Render(Window& w) {
  return std::make_shared<Picture>(w.ContentWidget()->grab().toImage());
}

SaveDialogOffer OfferOfSaveDialog(const String& filter, const String& defaultName) {
  SaveDialogOffer offer;
  // The seam is moved out and cleared so that ShowSaveFileDialog shows the real dialog. It is put
  // back once the dialog returns.
  auto seam = std::move(Seams::Current().saveFileDialog);
  Seams::Current().saveFileDialog = nullptr;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(top);
      if (!dialog || !dialog->isVisible()) continue;
      offer.Shown = true;
      offer.Folder = S(dialog->directory().absolutePath());
      const QStringList selected = dialog->selectedFiles();
      // Only the name part of the first selected file is kept, without its folder.
      if (!selected.isEmpty()) offer.FileName = S(QFileInfo(selected.first()).fileName());
      for (const auto& f : dialog->nameFilters()) offer.Filters.push_back(S(f));
      poll.stop();
      dialog->reject();
      return;
    }
  });
  poll.start(10);
  auto chosen = FolderItem::ShowSaveFileDialog(filter, defaultName);
  poll.stop();
  Seams::Current().saveFileDialog = std::move(seam);
  // The poll rejects the dialog, so an item chosen here means it was closed some other way.
  if (chosen) throw RuntimeException("the save dialog was not cancelled");
  return offer;
}

namespace {

// What a person sees of a label: its text selected whole, as a person would copy it.
ShownText ReadLabel(QLabel* label) {
  ShownText out;
  if (!label) return out;
  out.Text = S(label->text());
  Qt::TextFormat format = label->textFormat();
  // AutoText is resolved with Qt::mightBeRichText, the test QLabel applies itself.
  if (format == Qt::AutoText) format = Qt::mightBeRichText(label->text()) ? Qt::RichText : Qt::PlainText;
  out.PlainText = format == Qt::PlainText;
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, "a");
  // Making the label selectable and sending Ctrl+A selects its whole text, so selectedText returns
  // the rendered characters without markup.
  QApplication::sendEvent(label, &selectAll);
  QString shown = label->selectedText();
  // selectedText marks breaks with U+2029 (paragraph) and U+2028 (line); both become LF.
  shown.replace(QChar(0x2029), u'\n').replace(QChar(0x2028), u'\n');
  out.Shown = S(shown);
  return out;
}

// Takes width and height, not QRect's right and bottom, which are one less than left + width and
// top + height.
ScreenArea Area(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }

template <typename T>
T* VisibleTopLevel() {
  // Returns the first visible top-level widget of class T, or nullptr when there is none.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* w = qobject_cast<T*>(top); w && w->isVisible()) return w;
  return nullptr;
}

// Takes a seam out of the way for the lifetime of this object, so that the real thing runs.
template <typename Hook>
class WithoutSeam {
 public:
  // hook_ is bound to the seam before saved_ takes its value, because members initialize in
  // declaration order. The destructor restores the seam, even when an exception leaves the scope.
  explicit WithoutSeam(Hook& hook) : hook_(hook), saved_(std::move(hook)) { hook_ = nullptr; }
  ~WithoutSeam() { hook_ = std::move(saved_); }
  WithoutSeam(const WithoutSeam&) = delete;
  WithoutSeam& operator=(const WithoutSeam&) = delete;

 private:
  Hook& hook_;
  Hook saved_;
};

}  // namespace

ShownMessageBox ReadMessageBox(const std::function<void()>& show) {
  ShownMessageBox out;
  WithoutSeam realBoxes(Seams::Current().messageBox);
  WithoutSeam realDialogs(Seams::Current().messageDialog);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = VisibleTopLevel<QMessageBox>();
    if (!box) return;
    poll.stop();
    out.Shown = true;
    out.Title = S(box->windowTitle());
    // These are the object names Qt gives its message box labels. When one is missing, findChild
    // gives null and ReadLabel answers an empty ShownText.
    out.Message = ReadLabel(box->findChild<QLabel*>("qt_msgbox_label"));
    out.Explanation = ReadLabel(box->findChild<QLabel*>("qt_msgbox_informativelabel"));
    out.Frame = Area(box->frameGeometry());
    if (QScreen* screen = box->screen()) out.Available = Area(screen->availableGeometry());
    for (QAbstractButton* button : box->buttons())
      if (button->isVisible()) out.Buttons.push_back(Area(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
    // Rejecting closes the box without pressing any of its buttons.
    box->reject();
  });
  poll.start(10);
  // If show opens no box, out.Shown stays false.
  show();
  return out;
}

SaveDialogAnswer TypeIntoSaveDialog(const String& filter, const String& defaultName, const String& typed) {
  SaveDialogAnswer out;
  WithoutSeam realDialog(Seams::Current().saveFileDialog);
  QTimer poll;
  QElapsedTimer clock;
  clock.start();
  bool typedIn = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* question = VisibleTopLevel<QMessageBox>()) {
      // A message box shown during the save is the replace question. It is answered with Yes when
      // that button exists, and rejected otherwise.
      out.OverwriteQuestion = S(question->text());
      if (QAbstractButton* yes = question->button(QMessageBox::Yes)) yes->click();
      else question->reject();
      return;
    }
    auto* dialog = VisibleTopLevel<QFileDialog>();
    if (!dialog) return;
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    // Gone past the time a person waits: it does not take the name.
    if (!name || clock.elapsed() > 5000) return dialog->reject();
    if (typedIn) return;
    // The dialog fills in its proposed name while it settles: type once it shows it.
    if (name->text() != Q(defaultName)) return;
    // As a person types: into the field that holds the focus of the active dialog.
    QApplication::setActiveWindow(dialog);
    name->setFocus(Qt::OtherFocusReason);
    name->clear();
    QTest::keyClicks(name, Q(typed));
    // typedIn keeps later ticks from typing again while the dialog is still open.
    typedIn = true;
    clock.restart();
    // Accepting may ask a question in a modal loop of its own: not from inside this poll.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  poll.start(10);
  auto chosen = FolderItem::ShowSaveFileDialog(filter, defaultName);
  // A dialog that chose nothing leaves Path empty.
  if (chosen) out.Path = chosen->NativePath();
  return out;
}

// QWidget::close sends the window a close event, as the title bar's close button does.
void CloseByUser(Window& w) { w.Widget()->close(); }

void ChooseMenuItem(Window& w, const String& itemName) {
  auto* top = qobject_cast<QMainWindow*>(w.Widget());
  if (!top) throw RuntimeException("window has no menu bar widget");
  QAction* a = top->menuBar()->findChild<QAction*>(Q(itemName));
  // Looks first among the menu bar's child objects, then in each menu's action list; when several
  // actions match, the last one wins.
  if (!a) {
    for (QMenu* m : top->menuBar()->findChildren<QMenu*>())
      for (QAction* ma : m->actions())
        if (ma->objectName() == Q(itemName)) a = ma;
  }
  if (!a) throw KeyNotFoundException("no menu item " + itemName + " shown");
  // trigger emits the action's triggered signal, as choosing the item does.
  a->trigger();
}

std::vector<MenuEntry> ShownMenus(Window& w) {
  std::vector<MenuEntry> out;
  auto* top = qobject_cast<QMainWindow*>(w.Widget());
  if (!top) return out;
  // The menu bar's actions are its menus; only those with a submenu list entries.
  for (QAction* ma : top->menuBar()->actions()) {
    MenuEntry menu;
    menu.Name = S(ma->objectName());
    menu.Text = S(ma->text());
    if (QMenu* m = ma->menu()) {
      for (QAction* a : m->actions()) {
        MenuEntry e;
        e.Name = S(a->objectName());
        e.Separator = a->isSeparator();
        // A separator's text is reported as "-".
        e.Text = e.Separator ? "-" : S(a->text());
        e.Shortcut = S(a->shortcut().toString(QKeySequence::NativeText));
        menu.Entries.push_back(e);
      }
    }
    out.push_back(menu);
  }
  return out;
}

WindowInfo Info(Window& w) {
  WindowInfo info;
  QWidget* top = w.Widget();
  QWidget* content = w.ContentWidget();
  info.ContentWidth = content->width();
  info.ContentHeight = content->height();
  // The size counts as fixed only when the content's minimum and maximum sizes are equal.
  info.FixedSize = content->minimumSize() == content->maximumSize();
  Qt::WindowFlags f = top->windowFlags();
  info.CloseButton = f.testFlag(Qt::WindowCloseButtonHint);
  info.MinimizeButton = f.testFlag(Qt::WindowMinimizeButtonHint);
  info.MaximizeButton = f.testFlag(Qt::WindowMaximizeButtonHint);
  info.Visible = top->isVisible();
  // Any modality other than NonModal counts as modal.
  info.Modal = top->windowModality() != Qt::NonModal;
  info.Title = S(top->windowTitle());
  return info;
}

MouseCursor CursorOver(Control& c) {
  // Only the pointing-hand shape maps to FingerPointer; every other shape is reported as
  // StandardPointer.
  return c.Widget()->cursor().shape() == Qt::PointingHandCursor ? MouseCursor::FingerPointer
                                                                 : MouseCursor::StandardPointer;
}

// isVisible is true only when the widget and all of its ancestors are shown.
bool IsShown(Control& c) { return c.Widget()->isVisible(); }

}  // namespace Testing
