// Controls placed on a window: the common base, canvases, labels and text areas.
#pragma once
#include "Core.h"
#include "Event.h"
#include "Graphics.h"

class Window;
class QWidget;

enum class MouseCursor { StandardPointer, FingerPointer };

// A control with a rectangle on its window (the base of every control).
class Control : public std::enable_shared_from_this<Control> {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  String Name() const { return name_; }
  Window* Owner() const { return owner_; }

  void SetBounds(int left, int top, int width, int height);
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;

  // Stored settings; the program's windows are not resizable, so locks move nothing.
  bool LockLeft = false, LockTop = false, LockRight = false, LockBottom = false;
  int TabIndex = 0;
  int TabPanelIndex = 0;
  bool TabStop = true;
  bool AllowAutoDeactivate = true;

  void SetEnabled(bool enabled);
  bool Enabled() const;
  void SetVisible(bool visible);
  bool Visible() const;
  void SetTooltip(const String& text);
  String Tooltip() const;
  void SetMouseCursor(MouseCursor cursor);
  ::MouseCursor MouseCursor() const { return cursor_; }

  // Asks for the keyboard focus; a control that cannot take it (a canvas without AllowFocus, a
  // label) keeps the focus where it is.
  void SetFocus();
  bool HasFocus() const;
  // Asks for a repaint at the next paint.
  void Invalidate(bool eraseBackground = true);

  QWidget* Widget() const;

  // Called by the window when it opens, before the window's own Open.
  virtual void _RaiseOpen() {}
  // Called by the window when the control is registered.
  void _Attach(Window* owner, const String& name);

 protected:
  explicit Control(QWidget* widget);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Window* owner_ = nullptr;
  String name_;
  ::MouseCursor cursor_ = ::MouseCursor::StandardPointer;
};

// A drawable control with paint and mouse events. Subclasses may handle the events themselves
// by overriding the Event_ methods; the defaults raise the events to the owner.
class Canvas : public Control {
 public:
  Canvas();

  bool AllowFocus = false, AllowFocusRing = true, AllowTabs = false;
  bool DoubleBuffer = false, Transparent = true, EraseBackground = true;

  Event<void(Canvas&, Graphics&, const std::vector<Rect>&)> Paint;
  Event<bool(Canvas&, int64, int64)> MouseDown;
  Event<void(Canvas&, int64, int64)> MouseUp;
  Event<void(Canvas&, int64, int64)> MouseDrag;
  Event<void(Canvas&)> MouseEnter;
  Event<void(Canvas&)> MouseExit;
  Event<void(Canvas&)> Open;

  virtual void Event_Paint(Graphics& g, const std::vector<Rect>& areas) { Paint.Raise(*this, g, areas); }
  // True claims the press: the release is then reported to this canvas wherever it happens.
  virtual bool Event_MouseDown(int64 x, int64 y) { return MouseDown.Raise(*this, x, y); }
  virtual void Event_MouseUp(int64 x, int64 y) { MouseUp.Raise(*this, x, y); }
  virtual void Event_MouseDrag(int64 x, int64 y) { MouseDrag.Raise(*this, x, y); }
  virtual void Event_MouseEnter() { MouseEnter.Raise(*this); }
  virtual void Event_MouseExit() { MouseExit.Raise(*this); }
  virtual void Event_Open() { Open.Raise(*this); }

  void _RaiseOpen() override { Event_Open(); }
};

class Label : public Control {
 public:
  enum { AlignDefault = 0, AlignLeft = 1, AlignCenter = 2, AlignRight = 3 };
  Label();

  void SetText(const String& text);  // a CR or LF is a line break
  String Text() const;
  void SetTextColor(Color color);
  Color TextColor() const { return textColor_; }
  void SetTextAlignment(int alignment);
  int TextAlignment() const { return alignment_; }
  void SetFontName(const String& name);
  void SetFontSize(double pixels);  // 0 = the default size
  void SetBold(bool on);
  void SetItalic(bool on);
  void SetUnderline(bool on);
  void SetMultiline(bool on);
  bool Selectable = false;
  bool Transparent = true;

 private:
  Color textColor_ = 0x000000;
  int alignment_ = AlignDefault;
  String text_;
};

class TextArea : public Control {
 public:
  TextArea();

  void SetText(const String& text);
  String Text() const;  // line ends as LF
  void SetBackgroundColor(Color color);
  void SetTextColor(Color color);
  void SetHasBorder(bool on);
  void SetFontName(const String& name);
  void SetFontSize(double pixels);  // 0 = the default size
  // Tab inserts a tab when on; otherwise it moves the focus.
  void SetAllowTabs(bool on);
  void SetHasVerticalScrollbar(bool on);
  void SetHasHorizontalScrollbar(bool on);
  bool AllowStyledText = true, HideSelection = true, AllowSpellChecking = false;
  int MaximumCharactersAllowed = 0;
};
