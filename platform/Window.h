// Windows and their building protocol:
// Layout, CreateControls, AddMenuHandlers, shown when Visible, then the controls' and the window's Open.
#pragma once
#include <functional>
#include <map>
#include "Control.h"
#include "Core.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "MenuBar.h"

class QWidget;

class Window : public std::enable_shared_from_this<Window> {
 public:
  enum { TypeDocument = 0, TypeSheet = 8 };

  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Building hooks, run by _Construct in this order.
  virtual void Layout() {}
  virtual void CreateControls() {}
  virtual void AddMenuHandlers(Window& /*w*/) {}
  // Window events.
  virtual void Event_Open() {}
  virtual void Event_Close() {}
  virtual void Event_Paint(Graphics& /*g*/, const std::vector<Rect>& /*areas*/) {}
  virtual bool IsEventImplemented(const String& /*eventName*/) const { return false; }

  // Properties. Width and Height are the content area's.
  void SetWidth(int width);
  void SetHeight(int height);
  int Width() const;
  int Height() const;
  int MinimumWidth = 64, MinimumHeight = 64, MaximumWidth = 32000, MaximumHeight = 32000;
  void SetType(int type);
  int Type() const { return type_; }
  void SetTitle(const String& title);
  String Title() const;
  void SetHasCloseButton(bool on);
  void SetHasMinimizeButton(bool on);
  void SetHasMaximizeButton(bool on);
  void SetHasFullScreenButton(bool on);
  void SetResizeable(bool on);
  bool HasCloseButton() const { return closeButton_; }
  bool HasMinimizeButton() const { return minimizeButton_; }
  bool HasMaximizeButton() const { return maximizeButton_; }
  bool HasFullScreenButton() const { return fullScreenButton_; }
  bool Resizeable() const { return resizeable_; }
  bool Composite = false, FullScreen = false, MenuBarVisible = true, LiveResize = true;
  int MacProcID = 0, DefaultLocation = 0;
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  void SetHasBackgroundColor(bool on);
  void SetBackgroundColor(Color color);
  Color BackColor() const { return background_; }
  void SetMenuBar(std::shared_ptr<::MenuBar> bar);
  std::shared_ptr<::MenuBar> MenuBar() const { return menuBar_; }

  // Controls, registered and found by name.
  template <class T>
  std::shared_ptr<T> NewControl(const String& name) {
    auto control = std::make_shared<T>();
    _AddControl(name, control);
    return control;
  }
  void _AddControl(const String& name, std::shared_ptr<Control> control);
  // KeyNotFoundException when no control has that name.
  std::shared_ptr<Control> _ControlByName(const String& name) const;
  // The class cast of a control found by name; TypeMismatchException for another class.
  template <class T>
  std::shared_ptr<T> ControlAs(const String& name) const {
    auto c = std::dynamic_pointer_cast<T>(_ControlByName(name));
    if (!c) throw TypeMismatchException("control " + name + " is of another class");
    return c;
  }
  std::vector<std::shared_ptr<Control>> Controls() const { return controls_; }

  // Menu handlers of this window, by menu item name.
  void _AddMenuHandler(const String& itemName, std::function<bool()> handler);
  bool _HasMenuHandler(const String& itemName) const { return menuHandlers_.count(itemName) > 0; }
  // Runs the handler of that item; false when this window has none.
  bool _HandleMenu(const String& itemName);

  void Show();
  // Shows the window as a sheet, modal to parent, and returns at once.
  void ShowModalWithin(Window& parent);
  // Raises Close, then takes the window off the screen; quits the application when it was the
  // last window and AutoQuit is set.
  void Close();
  bool IsOpen() const { return open_; }

  // Builds w: Layout, CreateControls, AddMenuHandlers, shown when Visible, controls' Open, Open.
  // The window is kept open, under className, until it closes.
  static void _Construct(const std::shared_ptr<Window>& w, const String& className);
  static std::shared_ptr<Window> _GetImplicitWindow(const String& className);
  static std::vector<std::shared_ptr<Window>> OpenWindows();
  // The event table: which window events a class handles.
  static void _RegisterEvents(const String& className, std::vector<String> eventNames);
  static bool _RuntimeIsEventHandled(const String& className, const String& eventName);

  QWidget* Widget() const;         // the top-level widget
  QWidget* ContentWidget() const;  // the content area that holds the controls

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::vector<std::shared_ptr<Control>> controls_;
  std::map<String, std::shared_ptr<Control>> byName_;
  std::map<String, std::function<bool()>> menuHandlers_;
  std::shared_ptr<::MenuBar> menuBar_;
  String className_;
  int type_ = TypeDocument;
  bool closeButton_ = true, minimizeButton_ = true, maximizeButton_ = true, fullScreenButton_ = false;
  bool resizeable_ = true, visible_ = false, open_ = false, closing_ = false;
  Color background_ = 0xFFFFFF;
  friend struct WindowAccess;
};

// The implicit instance of a window class: the open window registered under className, or a new
// one, built and opened.
template <class T>
std::shared_ptr<T> ImplicitInstance(const String& className) {
  auto w = Window::_GetImplicitWindow(className);
  if (!w) {
    auto made = std::make_shared<T>();
    Window::_Construct(made, className);
    w = made;
  }
  auto cast = std::dynamic_pointer_cast<T>(w);
  if (!cast) throw TypeMismatchException("window " + className + " is of another class");
  return cast;
}
