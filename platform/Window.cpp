/*
 * Backs each Window with a Qt main window whose central widget paints through the window's
 * Event_Paint, and keeps a program-wide list of open windows and, per class name, the event names
 * registered for it. _Construct runs Layout, CreateControls and AddMenuHandlers, lists the window
 * as open, shows it if visible, then raises each control's open event and the window's own. Show
 * applies window flags and builds the menu bar only while the Qt widget is hidden. Close raises
 * Event_Close, hides the widget, drops the window from the open list, and quits the application
 * when the list empties and AutoQuit is set. A triggered menu item goes to a Quit item's quit,
 * else to this window's handler registered under the item's name, else to standard editing of the
 * focused text field.
 */
#include "Window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <set>

#include "Application.h"
#include "QtSupport.h"

namespace {

// Windows in the order they were opened; the shared pointers keep each window alive for as long as
// it is listed.
std::vector<std::shared_ptr<Window>>& OpenList() {
  static std::vector<std::shared_ptr<Window>> open;
  return open;
}

// Per class name, the set from the latest _RegisterEvents call for that class; a later call
// replaces the earlier set.
std::map<String, std::set<String>>& EventTables() {
  static std::map<String, std::set<String>> tables;
  return tables;
}

// Standard editing in the focused text field, for the Edit items that no window handles.
bool StandardEditing(const String& itemName) {
  // With no focused widget there is nothing to edit, so the item counts as unhandled.
  QWidget* f = QApplication::focusWidget();
  if (!f) return false;
  static const std::map<String, const char*> editSlots = {
      {"EditUndo", "undo"}, {"EditCut", "cut"}, {"EditCopy", "copy"},
      {"EditPaste", "paste"}, {"EditSelectAll", "selectAll"}};
  // EditClear is handled per text-widget kind; other names fall through to the slot table below,
  // and a focused widget of any other kind gets no standard editing.
  if (auto* t = qobject_cast<QPlainTextEdit*>(f)) {
    if (itemName == "EditClear") return t->textCursor().removeSelectedText(), true;
  } else if (auto* t2 = qobject_cast<QTextEdit*>(f)) {
    if (itemName == "EditClear") return t2->textCursor().removeSelectedText(), true;
  } else if (auto* l = qobject_cast<QLineEdit*>(f)) {
    if (itemName == "EditClear") return l->del(), true;
  } else {
    return false;
  }
  // An item name outside the table is not a standard edit; invokeMethod reports whether the named
  // slot was found and called.
  auto it = editSlots.find(itemName);
  if (it == editSlots.end()) return false;
  return QMetaObject::invokeMethod(f, it->second);
}

// "Cmd+" becomes "Ctrl+" before Qt parses the shortcut, so "Cmd+S" is read as "Ctrl+S".
String NativeShortcut(const String& s) {
  QString t = Q(s);
  t.replace("Cmd+", "Ctrl+");
  return S(t);
}

}  // namespace

class WindowContent : public QWidget {
 public:
  explicit WindowContent(Window* owner) : owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    if (hasBackground) p.fillRect(rect(), background);
    Graphics g(p, width(), height());
    QRect r = e->rect();
    // Qt's single repaint rectangle becomes a one-entry list: a region at 10,20 sized 50 by 30
    // gives Rect{10, 20, 50, 30}.
    std::vector<Rect> areas{Rect{double(r.x()), double(r.y()), double(r.width()), double(r.height())}};
    Platform::Enter([&] { owner_->Event_Paint(g, areas); });
  }

 public:
  bool hasBackground = false;
  QColor background;

 private:
  Window* owner_;
};

class TopWidget : public QMainWindow {
 public:
  explicit TopWidget(Window* owner) : owner_(owner) {}

 protected:
  void closeEvent(QCloseEvent* e) override {
    // The Qt close is always accepted; the window's own Close runs only while it is still open, so
    // a window that Close has already taken out of the open list is not closed twice.
    e->accept();
    if (owner_->IsOpen()) Platform::Enter([&] { owner_->Close(); });
  }

 private:
  Window* owner_;
};

struct Window::Impl {
  QPointer<TopWidget> top;
  WindowContent* content = nullptr;
};

// The content starts at 400 by 300 and the fixed-size layout constraint makes the top widget
// follow it. With delete-on-close off, a Qt close only hides the widget and Impl keeps it.
Window::Window() : impl_(std::make_unique<Impl>()) {
  impl_->top = new TopWidget(this);
  impl_->content = new WindowContent(this);
  impl_->top->setCentralWidget(impl_->content);
  impl_->top->setAttribute(Qt::WA_DeleteOnClose, false);
  impl_->top->layout()->setSizeConstraint(QLayout::SetFixedSize);
  impl_->content->setFixedSize(400, 300);
}

Window::~Window() {
  controls_.clear();
  byName_.clear();
  // QPointer is null once Qt has destroyed the widget by other means, so it is deleted here only
  // while it still exists.
  if (impl_->top) delete impl_->top.data();
}

QWidget* Window::Widget() const { return impl_->top.data(); }
QWidget* Window::ContentWidget() const { return impl_->content; }

void Window::SetWidth(int width) { impl_->content->setFixedSize(width, impl_->content->height()); }
void Window::SetHeight(int height) { impl_->content->setFixedSize(impl_->content->width(), height); }
int Window::Width() const { return impl_->content->width(); }
int Window::Height() const { return impl_->content->height(); }
void Window::SetType(int type) { type_ = type; }
void Window::SetTitle(const String& title) { impl_->top->setWindowTitle(Q(title)); }
String Window::Title() const { return S(impl_->top->windowTitle()); }
void Window::SetHasCloseButton(bool on) { closeButton_ = on; }
void Window::SetHasMinimizeButton(bool on) { minimizeButton_ = on; }
void Window::SetHasMaximizeButton(bool on) { maximizeButton_ = on; }
void Window::SetHasFullScreenButton(bool on) { fullScreenButton_ = on; }
void Window::SetResizeable(bool on) { resizeable_ = on; }
void Window::SetVisible(bool visible) {
  visible_ = visible;
  // Hiding takes effect at once; making the window visible waits for Show.
  if (!visible && impl_->top) impl_->top->hide();
}
void Window::SetHasBackgroundColor(bool on) {
  impl_->content->hasBackground = on;
  impl_->content->update();
}
void Window::SetBackgroundColor(Color color) {
  background_ = color;
  impl_->content->background = ToQColor(color);
  impl_->content->update();
}
void Window::SetMenuBar(std::shared_ptr<::MenuBar> bar) { menuBar_ = std::move(bar); }

void Window::_AddControl(const String& name, std::shared_ptr<Control> control) {
  if (!control) throw NilObjectException("_AddControl: Nil control");
  control->_Attach(this, name);
  controls_.push_back(control);
  // A second control under the same name replaces the lookup entry, but both stay in controls_.
  byName_[name] = std::move(control);
}

std::shared_ptr<Control> Window::_ControlByName(const String& name) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) throw KeyNotFoundException("no control named " + name);
  return it->second;
}

void Window::_AddMenuHandler(const String& itemName, std::function<bool()> handler) {
  menuHandlers_[itemName] = std::move(handler);
}

bool Window::_HandleMenu(const String& itemName) {
  auto it = menuHandlers_.find(itemName);
  if (it == menuHandlers_.end()) return false;
  // The handler is copied before it runs, so it survives even if running it replaces its own entry
  // in menuHandlers_; its bool result is ignored.
  auto handler = it->second;
  handler();
  return true;
}

// Builds the shown menu bar from the menu tree; items reach this window's handlers by name.
static void BuildMenus(Window& w, QMainWindow* top, const std::shared_ptr<::MenuBar>& bar) {
  QMenuBar* qbar = top->menuBar();
  qbar->clear();
  if (!bar) return;
  for (int64 i = 0; i < bar->Count(); ++i) {
    auto menu = bar->Item(i);
    if (!menu->Visible) continue;
    QMenu* qmenu = qbar->addMenu(Q(menu->Text));
    qmenu->menuAction()->setObjectName(Q(menu->Name));
    for (int64 j = 0; j < menu->Count(); ++j) {
      auto item = menu->Item(j);
      if (!item->Visible) continue;
      // An item whose text is "-" becomes a separator: it is named but gets no shortcut and no
      // action.
      QAction* a = item->Text == "-" ? qmenu->addSeparator() : qmenu->addAction(Q(item->Text));
      a->setObjectName(Q(item->Name));
      if (item->Text == "-") continue;
      if (!item->Shortcut.empty()) a->setShortcut(QKeySequence(Q(NativeShortcut(item->Shortcut))));
      // A weak pointer, so an item released after the menus were built makes its action do
      // nothing.
      std::weak_ptr<MenuItem> weakItem = item;
      QObject::connect(a, &QAction::triggered, Platform::Bound(w.weak_from_this(), [weakItem](Window& win) {
        auto it = weakItem.lock();
        if (!it) return;
        // Quit items end the application, through Application::Quit when one exists, before any
        // window handler is asked.
        if (dynamic_cast<QuitMenuItem*>(it.get())) {
          if (auto app = Application::Current()) app->Quit(0);
          else QCoreApplication::exit(0);
          return;
        }
        if (win._HandleMenu(it->Name)) return;
        StandardEditing(it->Name);
      }));
    }
  }
  qbar->setVisible(true);
}

static void ApplyFlags(Window& w, QMainWindow* top) {
  Qt::WindowFlags f;
  // Sheets get a title bar only; other windows get each button as set, maximize only when also
  // resizeable.
  if (w.Type() == Window::TypeSheet) {
    f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  } else {
    f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (w.HasCloseButton()) f |= Qt::WindowCloseButtonHint;
    if (w.HasMinimizeButton()) f |= Qt::WindowMinimizeButtonHint;
    if (w.HasMaximizeButton() && w.Resizeable()) f |= Qt::WindowMaximizeButtonHint;
  }
  top->setWindowFlags(f);
}

void Window::Show() {
  if (!impl_->top) return;
  // Flags and menus are rebuilt only while hidden, since setWindowFlags on a shown Qt widget hides
  // it.
  if (!impl_->top->isVisible()) {
    ApplyFlags(*this, impl_->top);
    BuildMenus(*this, impl_->top, MenuBarVisible ? menuBar_ : nullptr);
  }
  visible_ = true;
  impl_->top->show();
  impl_->top->raise();
}

void Window::ShowModalWithin(Window& parent) {
  if (!impl_->top) return;
  SetType(TypeSheet);
  impl_->top->setParent(parent.Widget());
  ApplyFlags(*this, impl_->top);
  impl_->top->setWindowModality(Qt::WindowModal);
  // The sheet joins the open list only once, however often it is shown.
  if (!open_) {
    open_ = true;
    OpenList().push_back(shared_from_this());
  }
  visible_ = true;
  impl_->top->show();
  impl_->top->raise();
  impl_->top->activateWindow();
}

void Window::Close() {
  // closing_ stops a Close called again from within Event_Close from running a second time.
  if (closing_ || !open_) return;
  closing_ = true;
  auto self = shared_from_this();  // keeps this alive while it leaves the open list
  Platform::Enter([&] { Event_Close(); });
  open_ = false;
  if (impl_->top) impl_->top->hide();
  auto& list = OpenList();
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
  closing_ = false;
  // The close may come from one of this window's own controls: let go of the window only once the
  // event being handled is over.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [self] {}, Qt::QueuedConnection);
  // Checked after removal, so closing the last listed window quits when AutoQuit is on.
  auto app = Application::Current();
  if (list.empty() && app && app->AutoQuit) app->Quit(0);
}

void Window::_Construct(const std::shared_ptr<Window>& w, const String& className) {
  // Controls exist before menu handlers are added and before Show; the open events come only after
  // the window is listed and shown.
  w->className_ = className;
  w->Layout();
  w->CreateControls();
  w->AddMenuHandlers(*w);
  w->open_ = true;
  OpenList().push_back(w);
  if (w->visible_) w->Show();
  for (auto& c : w->controls_) c->_RaiseOpen();
  w->Event_Open();
}

std::shared_ptr<Window> Window::_GetImplicitWindow(const String& className) {
  // The first open window of that class in opening order, or null when there is none.
  for (auto& w : OpenList())
    if (w->className_ == className && w->open_) return w;
  return nullptr;
}

// A copy, so callers may close windows while going through it.
std::vector<std::shared_ptr<Window>> Window::OpenWindows() { return OpenList(); }

void Window::_RegisterEvents(const String& className, std::vector<String> eventNames) {
  // Duplicate event names collapse into the set.
  EventTables()[className] = std::set<String>(eventNames.begin(), eventNames.end());
}

bool Window::_RuntimeIsEventHandled(const String& className, const String& eventName) {
  auto it = EventTables().find(className);
  // A class that never registered reports every event as unhandled.
  return it != EventTables().end() && it->second.count(eventName) > 0;
}
