/*
 * Each control wraps one Qt widget, reached through a guarded pointer, so every getter answers a
 * neutral value once the widget is gone. A control's widget has no parent until _Attach gives it
 * the window's content widget, its name and the visibility stored meanwhile. CanvasWidget passes
 * Qt's paint and mouse events to the canvas's Event_ methods, each run inside Platform::Enter.
 * Label and TextArea set up subclasses of QLabel and QPlainTextEdit. The text area stores a
 * paragraph separator as a marked line separator and turns it back when the text is read.
 */
#include "Control.h"

#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include "Application.h"
#include "Input.h"
#include "QtSupport.h"
#include "Window.h"


// The QPointer turns null when the widget is deleted elsewhere, for example with its Qt parent, so
// the destructor and getters never reach a freed widget; visible holds the state asked for before
// the widget is shown.
struct Control::Impl {
  QPointer<QWidget> widget;
  bool visible = true;
};

Control::Control(QWidget* widget) : impl_(std::make_unique<Impl>()) { impl_->widget = widget; }

// Deletes the widget only while it still exists; one already destroyed with its parent has left
// the pointer null.
Control::~Control() {
  if (impl_->widget) delete impl_->widget.data();
}

QWidget* Control::Widget() const { return impl_->widget.data(); }

// Giving the widget the content widget as parent makes it a child rather than a window of its own;
// the visibility stored by SetVisible is applied only now.
void Control::_Attach(Window* owner, const String& name) {
  owner_ = owner;
  name_ = name;
  if (QWidget* w = Widget()) {
    w->setObjectName(Q(name));
    w->setParent(owner->ContentWidget());
    w->setVisible(impl_->visible);
  }
}

void Control::SetBounds(int left, int top, int width, int height) {
  if (QWidget* w = Widget()) w->setGeometry(left, top, width, height);
}
// Each position and size answers 0 once the widget is gone.
int Control::Left() const { return Widget() ? Widget()->x() : 0; }
int Control::Top() const { return Widget() ? Widget()->y() : 0; }
int Control::Width() const { return Widget() ? Widget()->width() : 0; }
int Control::Height() const { return Widget() ? Widget()->height() : 0; }

void Control::SetEnabled(bool enabled) {
  if (QWidget* w = Widget()) w->setEnabled(enabled);
}
bool Control::Enabled() const { return Widget() && Widget()->isEnabled(); }

void Control::SetVisible(bool visible) {
  impl_->visible = visible;
  // A widget without a parent would become a window of its own: wait for the window.
  if (QWidget* w = Widget(); w && w->parentWidget()) w->setVisible(visible);
}
// Answers the state asked for, not whether the widget is on screen: true before _Attach although
// nothing is shown yet.
bool Control::Visible() const { return impl_->visible; }

void Control::SetTooltip(const String& text) {
  if (QWidget* w = Widget()) w->setToolTip(Q(text));
}
String Control::Tooltip() const { return Widget() ? S(Widget()->toolTip()) : String(); }

// Only FingerPointer maps to the pointing hand; every other value gets the arrow.
void Control::SetMouseCursor(::MouseCursor cursor) {
  cursor_ = cursor;
  if (QWidget* w = Widget())
    w->setCursor(cursor == ::MouseCursor::FingerPointer ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void Control::SetFocus() {
  QWidget* w = Widget();
  if (!w) return;
  // Qt hands the focus to any widget that asks; a control that cannot take it must not, or keys
  // meant for the focused list would go nowhere.
  if (auto* canvas = dynamic_cast<const Canvas*>(this)) {
    // A canvas is judged by AllowFocus, because its widget's focus policy is always NoFocus.
    if (!canvas->AllowFocus) return;
  } else if (w->focusPolicy() == Qt::NoFocus) {
    return;
  }
  w->setFocus(Qt::OtherFocusReason);
}
bool Control::HasFocus() const { return Widget() && Widget()->hasFocus(); }

// The flag is ignored; update() schedules one repaint, and several calls before the next paint
// give a single paint.
void Control::Invalidate(bool /*eraseBackground*/) {
  if (QWidget* w = Widget()) w->update();
}

// ---------------------------------------------------------------------------------------------
namespace {

// Forwards Qt's events to its canvas; pressed_ records whether the canvas claimed the last press,
// and only then are moves and the release reported.
class CanvasWidget : public QWidget {
 public:
  explicit CanvasWidget(Canvas* canvas) : canvas_(canvas) { setFocusPolicy(Qt::NoFocus); }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    // Graphics spans the whole widget, while areas holds just the rectangle that needs painting.
    Graphics g(p, width(), height());
    QRect r = e->rect();
    std::vector<Rect> areas{Rect{double(r.x()), double(r.y()), double(r.width()), double(r.height())}};
    Platform::Enter([&] { canvas_->Event_Paint(g, areas); });
  }
  void mousePressEvent(QMouseEvent* e) override {
    // A right click, or a left click with Control held, counts as contextual; the flag is set
    // before MouseDown so its handler can read it.
    bool contextual = e->button() == Qt::RightButton ||
                      (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier));
    Platform_SetContextualClick(contextual);
    QPoint pos = e->position().toPoint();
    pressed_ = Platform::Enter([&] { return canvas_->Event_MouseDown(pos.x(), pos.y()); });
    // Accepted so the press is not passed on to the parent widget.
    e->accept();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!pressed_) return;
    // Cleared before MouseUp runs, so a second release without a new claimed press is ignored.
    pressed_ = false;
    QPoint pos = e->position().toPoint();
    Platform::Enter([&] { canvas_->Event_MouseUp(pos.x(), pos.y()); });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // Without a claimed press, moves are never reported as drags.
    if (!pressed_) return;
    QPoint pos = e->position().toPoint();
    Platform::Enter([&] { canvas_->Event_MouseDrag(pos.x(), pos.y()); });
  }
  void enterEvent(QEnterEvent*) override { Platform::Enter([&] { canvas_->Event_MouseEnter(); }); }
  void leaveEvent(QEvent*) override { Platform::Enter([&] { canvas_->Event_MouseExit(); }); }

 private:
  Canvas* canvas_;
  bool pressed_ = false;
};

}  // namespace

// The widget only keeps the pointer while the canvas is being constructed.
Canvas::Canvas() : Control(new CanvasWidget(this)) {}

// ---------------------------------------------------------------------------------------------
static String LineBreaks(const String& text) {
  // CRLF is replaced first so it becomes one LF, not two: "a\r\nb\rc" becomes "a\nb\nc".
  QString t = Q(text);
  t.replace("\r\n", "\n");
  t.replace('\r', '\n');
  return S(t);
}

namespace {

// The layouts were made for a narrower system font: a single line that does not fit its label is
// drawn smaller instead of being cut off.
class FitLabel : public QLabel {
 protected:
  void paintEvent(QPaintEvent* e) override {
    QFont f = font();
    qreal needed = QFontMetricsF(f).horizontalAdvance(text());
    // Normal painting when the text wraps, is empty or fits.
    if (wordWrap() || text().isEmpty() || needed <= width()) return QLabel::paintEvent(e);
    // For text needing 200 pixels in a 150-pixel label, scale is 0.75 and a 12-pixel font becomes
    // 9; the size never drops below 6 pixels or 5 points.
    qreal scale = width() / needed;
    if (f.pixelSize() > 0) f.setPixelSize(std::max(6, static_cast<int>(f.pixelSize() * scale)));
    else f.setPointSizeF(std::max(5.0, f.pointSizeF() * scale));
    QPainter p(this);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect(), static_cast<int>(alignment()), text());
  }
};

}  // namespace

Label::Label() : Control(new FitLabel) {
  auto* l = static_cast<QLabel*>(Widget());
  // Plain text, so text that looks like markup is shown as typed; mouse events pass through to
  // whatever lies below.
  l->setTextFormat(Qt::PlainText);
  l->setTextInteractionFlags(Qt::NoTextInteraction);
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  SetTextAlignment(AlignDefault);
  SetFontName("System");
}

void Label::SetText(const String& text) {
  // text_ keeps the text as given, with its CRs, so Text answers exactly what was set.
  text_ = text;
  static_cast<QLabel*>(Widget())->setText(Q(LineBreaks(text)));
}
String Label::Text() const { return text_; }

void Label::SetTextColor(Color color) {
  textColor_ = color;
  QPalette p = Widget()->palette();
  // WindowText is also the colour FitLabel uses when it draws shrunken text.
  p.setColor(QPalette::WindowText, ToQColor(color));
  Widget()->setPalette(p);
}

void Label::SetTextAlignment(int alignment) {
  alignment_ = alignment;
  auto* l = static_cast<QLabel*>(Widget());
  // A wrapped label starts at the top and a single line is centred vertically; AlignDefault and
  // AlignLeft both align left.
  Qt::Alignment v = l->wordWrap() ? Qt::AlignTop : Qt::AlignVCenter;
  Qt::Alignment h = alignment == AlignCenter ? Qt::AlignHCenter : alignment == AlignRight ? Qt::AlignRight : Qt::AlignLeft;
  l->setAlignment(h | v);
}

void Label::SetFontName(const String& name) {
  QFont f = Widget()->font();
  // Only the family of MakeFont's result is taken; size and style stay as they are.
  f.setFamily(MakeFont(name, 0).family());
  Widget()->setFont(f);
}
void Label::SetFontSize(double pixels) {
  QFont f = Widget()->font();
  QFont def = MakeFont("System", pixels);
  // Copies the size in whichever unit MakeFont used, pixels or points, keeping family and style.
  if (def.pixelSize() > 0) f.setPixelSize(def.pixelSize());
  else f.setPointSizeF(def.pointSizeF());
  Widget()->setFont(f);
}
void Label::SetBold(bool on) { QFont f = Widget()->font(); f.setBold(on); Widget()->setFont(f); }
void Label::SetItalic(bool on) { QFont f = Widget()->font(); f.setItalic(on); Widget()->setFont(f); }
void Label::SetUnderline(bool on) { QFont f = Widget()->font(); f.setUnderline(on); Widget()->setFont(f); }
void Label::SetMultiline(bool on) {
  static_cast<QLabel*>(Widget())->setWordWrap(on);
  // Alignment is reapplied because its vertical part depends on wrapping.
  SetTextAlignment(alignment_);
}

// ---------------------------------------------------------------------------------------------
namespace {
// Shift+Return would put a line separator inside the line, which reads back as part of one entry
// although the user sees two lines; here it starts a new line like Return.
class PlainTextArea : public QPlainTextEdit {
 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // InsertLineSeparator is Shift+Return; insertBlock starts a new paragraph, which Text reads
    // back as LF. A read-only area passes the key on.
    if (!isReadOnly() && e->matches(QKeySequence::InsertLineSeparator)) {
      textCursor().insertBlock();
      ensureCursorVisible();
      e->accept();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }
};
}  // namespace

TextArea::TextArea() : Control(new PlainTextArea) {
  auto* t = static_cast<QPlainTextEdit*>(Widget());
  // Tab moves the focus until SetAllowTabs(true); StrongFocus lets SetFocus pass its policy check;
  // lines wrap at the widget's width, so no horizontal bar; autoFill paints the palette's
  // background.
  t->setTabChangesFocus(true);
  t->setFocusPolicy(Qt::StrongFocus);
  t->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t->setAutoFillBackground(true);
}

namespace {

// Qt's document cannot hold a paragraph separator (U+2029) inside a paragraph: one in the text
// given is kept as a line separator that carries this mark, and read back as what it was.
constexpr int kParagraphSeparatorMark = QTextFormat::UserProperty + 1;

}  // namespace

void TextArea::SetText(const String& text) {
  auto* edit = static_cast<QPlainTextEdit*>(Widget());
  const QString q = Q(LineBreaks(text));
  // Without U+2029 the text is set in one step; otherwise the document is emptied and rebuilt
  // piece by piece below.
  edit->setPlainText(q.contains(QChar::ParagraphSeparator) ? QString() : q);
  if (!q.contains(QChar::ParagraphSeparator)) return;
  QTextCursor cursor(edit->document());
  QTextCharFormat plain = cursor.charFormat();
  QTextCharFormat marked = plain;
  marked.setProperty(kParagraphSeparatorMark, true);
  const QStringList parts = q.split(QChar::ParagraphSeparator);
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) cursor.insertText(QString(QChar::LineSeparator), marked);
    cursor.insertText(parts[i], plain);
  }
  // As after any setting of the text: nothing to undo, the cursor at the start.
  edit->document()->clearUndoRedoStacks();
  // Setting the text does not count as an edit.
  edit->document()->setModified(false);
  edit->moveCursor(QTextCursor::Start);
}

String TextArea::Text() const {
  // The paragraphs' own text, as typed or set: Qt's plain text would turn no-break spaces into
  // blanks and line separators into line breaks. Only the break between paragraphs becomes LF.
  const QTextDocument* doc = static_cast<QPlainTextEdit*>(Widget())->document();
  QString out;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    // Blocks are joined with LF; within a block, the fragments' text is taken unchanged.
    if (block != doc->begin()) out += u'\n';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      QString part = fragment.text();
      // Only marked fragments convert, so a line separator that was given or typed as one stays a
      // line separator.
      if (fragment.charFormat().boolProperty(kParagraphSeparatorMark))
        part.replace(QChar::LineSeparator, QChar::ParagraphSeparator);
      out += part;
    }
  }
  return S(out);
}

void TextArea::SetBackgroundColor(Color color) {
  QPalette p = Widget()->palette();
  // Base colours the editing area and Window the rest of the widget.
  p.setColor(QPalette::Base, ToQColor(color));
  p.setColor(QPalette::Window, ToQColor(color));
  Widget()->setPalette(p);
}
void TextArea::SetTextColor(Color color) {
  QPalette p = Widget()->palette();
  p.setColor(QPalette::Text, ToQColor(color));
  Widget()->setPalette(p);
}
void TextArea::SetHasBorder(bool on) {
  static_cast<QPlainTextEdit*>(Widget())->setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
}
void TextArea::SetFontName(const String& name) {
  QFont f = Widget()->font();
  f.setFamily(MakeFont(name, 0).family());
  Widget()->setFont(f);
}
void TextArea::SetFontSize(double pixels) {
  // Zero or less keeps the current size; other sizes round to the nearest pixel, so 12.5 becomes
  // 13.
  if (pixels <= 0) return;
  QFont f = Widget()->font();
  f.setPixelSize(static_cast<int>(pixels + 0.5));
  Widget()->setFont(f);
}
// With tabs allowed, Tab no longer moves the focus and inserts a tab instead.
void TextArea::SetAllowTabs(bool on) { static_cast<QPlainTextEdit*>(Widget())->setTabChangesFocus(!on); }
void TextArea::SetHasVerticalScrollbar(bool on) {
  // When on, the bar appears only when the text overflows; when off, it never shows.
  static_cast<QPlainTextEdit*>(Widget())->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
void TextArea::SetHasHorizontalScrollbar(bool on) {
  static_cast<QPlainTextEdit*>(Widget())->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
