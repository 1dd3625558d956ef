#include "Listbox.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "Application.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Input.h"

// ---------------------------------------------------------------------------------------------
// DragItem

namespace {

bool Blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The part of a "file:" address after its scheme; nullopt for any other address.
std::optional<std::string_view> FileAddressRest(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon != 4) return std::nullopt;
  for (size_t i = 0; i < 4; ++i)
    if ((line[i] | 0x20) != "file"[i]) return std::nullopt;
  return line.substr(5);
}

// Whether text equals the lower-case letters in any letter case.
bool EqualsLettersNoCase(std::string_view text, std::string_view letters) {
  if (text.size() != letters.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if ((text[i] | 0x20) != letters[i]) return false;
  return true;
}

}  // namespace

bool DragItem::NextLine(std::string_view list, size_t& pos, std::string_view& line) {
  // Some programs start the list with a UTF-8 byte-order mark.
  if (pos == 0 && list.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos < list.size()) {
    size_t end = list.find('\n', pos);
    if (end == std::string_view::npos) end = list.size();
    std::string_view l = list.substr(pos, end - pos);
    pos = end < list.size() ? end + 1 : end;
    while (!l.empty() && Blank(l.front())) l.remove_prefix(1);
    while (!l.empty() && (Blank(l.back()) || l.back() == '\0')) l.remove_suffix(1);
    if (l.empty() || l.front() == '#') continue;  // comments, as the format has them
    line = l;
    return true;
  }
  return false;
}

// The path's bytes exactly as the address spells them, percent-decoded: a name that is not UTF-8
// (Latin-1 from an old disk or archive) must still open. A host becomes a leading "//host";
// "localhost" names this machine, as an empty host does.
std::optional<String> DragItem::LocalPath(std::string_view line) {
  auto rest = FileAddressRest(line);
  if (!rest) return std::nullopt;
  std::string_view r = *rest;
  r = r.substr(0, std::min(r.find('?'), r.find('#')));
  std::string_view host;
  if (r.substr(0, 2) == "//") {
    r.remove_prefix(2);
    const size_t slash = std::min(r.find('/'), r.size());
    host = r.substr(0, slash);
    r.remove_prefix(slash);
    if (const size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    if (const size_t port = host.rfind(':'); port != std::string_view::npos && host.find(']', port) == std::string_view::npos)
      host = host.substr(0, port);
  }
  String path;
  if (!host.empty() && !EqualsLettersNoCase(host, "localhost")) {
    path = "//";
    for (char c : host) path += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (r.empty() || r.front() != '/') path += '/';
  }
  path.reserve(path.size() + r.size());
  for (size_t i = 0; i < r.size(); ++i) {
    int hi, lo;
    if (r[i] == '%' && i + 2 < r.size() && (hi = HexValue(r[i + 1])) >= 0 && (lo = HexValue(r[i + 2])) >= 0) {
      path += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      path += r[i];
    }
  }
  return path;
}

DragItem::DragItem(std::string_view uriList) : list_(uriList) { atItem_ = Load(); }

bool DragItem::Load() {
  std::string_view line;
  if (!NextLine(list_, next_, line)) return false;
  auto path = LocalPath(line);
  item_ = path ? std::make_shared<::FolderItem>(std::move(*path)) : nullptr;
  return true;
}

bool DragItem::FolderItemAvailable() const { return atItem_ && item_ != nullptr; }

std::shared_ptr<::FolderItem> DragItem::FolderItem() const { return atItem_ ? item_ : nullptr; }

// At the end the walk stays on the last item.
bool DragItem::NextItem() { return atItem_ && Load(); }

// ---------------------------------------------------------------------------------------------
// The list's Qt side: a model over the Listbox's own rows, a delegate that hands each cell to the
// paint events, and a view that turns Qt's input into the list's events.

namespace listbox_qt {

// A list may hold a hundred thousand rows, rebuilt whole at every change: the first cells' texts
// lie one after another in one store of the list, so a row costs no allocation of its own. A row
// only carries a vector when a further cell was set.
struct Row {
  size_t offset = 0, length = 0;  // the first cell's text in the list's store
  Variant tag;
  std::unique_ptr<std::vector<String>> more;  // cells 1 and on
};

class ListModel;
class ListView;
class CellDelegate;

QColor ToQColor(Color c) { return QColor::fromRgb(QRgb(0xFF000000u | (c & 0xFFFFFFu))); }

}  // namespace listbox_qt
using namespace listbox_qt;

struct Listbox::Impl {
  Listbox& owner;
  std::vector<Row> rows;
  String texts;        // the rows' first cells, one after another
  size_t garbage = 0;  // bytes of the store that no row uses any more
  QPointer<ListView> view;
  QPointer<ListModel> model;
  QPointer<CellDelegate> delegate;
  bool resetPending = false;  // rows changed wholesale; the view hears of it at the next sync
  bool layoutDirty = true;    // the view's item layout lags behind the rows
  std::optional<int64> wantedScroll;  // set before the view could reach it; applied on layout
  bool acceptDrops = false;
  bool rowDragging = false;
  int columnCount = 1;
  int selectionType = 0;
  bool suppressContextMenu = false;  // MouseDown claimed the press that precedes it
  bool pressSwallowed = false;       // the rest of a claimed press goes nowhere
  QFont font;

  Impl(Listbox& list, ListView* v);
  ~Impl();

  bool Live() const;
  void BeginReset();
  void Flush();
  void EnsureLayout();
  void CheckRow(int64 row, const char* what) const;
  void Append(std::string_view text, std::unique_ptr<std::vector<String>> more);
  std::string_view TextOf(const Row& r) const { return std::string_view(texts).substr(r.offset, r.length); }
  void SetText(Row& r, std::string_view text);
  void Forget(const Row& r);
  void Compact(const Row* leaving);
  void ApplyScroll();
  int64 CurrentScroll() const;
  void PaintCell(QPainter& p, const QRect& rect, int64 row, bool selected, bool isRow);
  void ShowContextMenu(int x, int y);
  bool RaisePress(QMouseEvent* e);
  bool RaiseKey(QKeyEvent* e);
  bool KeepsSelection(QMouseEvent* e);
  // Only a drag that carries files is taken; which of them are wanted is the drop handler's call.
  // Judged by the drag's formats alone: the file list itself is fetched once, at the drop.
  bool AcceptsDrag(const QMimeData* mime) const { return acceptDrops && mime && mime->hasUrls(); }
  void Drop(QDropEvent* e);
  std::shared_ptr<Control> KeepAlive() { return owner.weak_from_this().lock(); }
};

namespace listbox_qt {

class ListModel : public QAbstractListModel {
 public:
  explicit ListModel(Listbox::Impl* impl, QObject* parent) : QAbstractListModel(parent), impl_(impl) {}
  Listbox::Impl* impl_;

  using QAbstractListModel::beginInsertRows;
  using QAbstractListModel::beginRemoveRows;
  using QAbstractListModel::beginResetModel;
  using QAbstractListModel::endInsertRows;
  using QAbstractListModel::endRemoveRows;
  using QAbstractListModel::endResetModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    if (parent.isValid() || !impl_) return 0;
    return static_cast<int>(impl_->rows.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!impl_ || !index.isValid() || index.row() >= rowCount()) return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
      const auto text = impl_->TextOf(impl_->rows[index.row()]);
      return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    return QVariant();
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;  // never a drop target between rows
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (impl_ && impl_->rowDragging) f |= Qt::ItemIsDragEnabled;
    return f;
  }

  QStringList mimeTypes() const override { return {QStringLiteral("text/plain")}; }

  // Dragged rows leave as their texts, one line each, in list order.
  QMimeData* mimeData(const QModelIndexList& indexes) const override {
    std::vector<int> rows;
    for (const auto& i : indexes)
      if (i.isValid()) rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList lines;
    for (int r : rows) lines << data(index(r), Qt::DisplayRole).toString();
    auto* mime = new QMimeData;
    mime->setText(lines.join(QChar('\n')));
    return mime;
  }

  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
};

class CellDelegate : public QStyledItemDelegate {
 public:
  CellDelegate(Listbox::Impl* impl, QObject* parent) : QStyledItemDelegate(parent), impl_(impl) {}
  Listbox::Impl* impl_;

  // Everything is drawn here (no style decoration), so the highlight the program paints looks
  // the same with or without focus and in an inactive window.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!impl_ || !index.isValid()) return;
    impl_->PaintCell(*painter, option.rect, index.row(), option.state & QStyle::State_Selected, true);
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(1, impl_ ? impl_->owner.DefaultRowHeight() : 20);
  }
};

class ListView : public QListView {
 public:
  ListView() {
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDragDropOverwriteMode(false);
    setDropIndicatorShown(false);
    setDefaultDropAction(Qt::CopyAction);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setFocusPolicy(Qt::StrongFocus);
  }

  Listbox::Impl* impl = nullptr;

  void doItemsLayout() override {
    QListView::doItemsLayout();
    if (impl) impl->layoutDirty = false;
  }

 protected:
  bool event(QEvent* e) override {
    if (impl && impl->resetPending) impl->Flush();
    if (impl && e->type() == QEvent::KeyPress) {
      // Tab would move the focus before keyPressEvent sees it; the list reports it first.
      auto* k = static_cast<QKeyEvent*>(e);
      if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && impl->RaiseKey(k)) {
        k->accept();
        return true;
      }
    }
    return QListView::event(e);
  }

  bool viewportEvent(QEvent* e) override {
    if (impl && impl->resetPending) impl->Flush();
    return QListView::viewportEvent(e);
  }

  void updateGeometries() override {
    QListView::updateGeometries();
    if (impl) impl->ApplyScroll();
  }

  void paintEvent(QPaintEvent* e) override {
    if (impl) impl->EnsureLayout();
    QListView::paintEvent(e);
    if (!impl || !impl->model) return;
    // The rows below the last one are painted as empty cells, so the program's background
    // covers the whole list.
    const int count = impl->model->rowCount();
    const int h = impl->owner.DefaultRowHeight();
    if (h <= 0) return;
    int top = 0;
    if (count > 0) {
      QRect last = visualRect(impl->model->index(count - 1, 0));
      if (!last.isValid()) return;
      top = last.bottom() + 1;
    }
    QPainter p(viewport());
    const int width = viewport()->width();
    for (int64 row = count; top < viewport()->height(); ++row, top += h) {
      QRect cell(0, top, width, h);
      if (e->region().intersects(cell)) impl->PaintCell(p, cell, row, false, false);
    }
  }

  void keyPressEvent(QKeyEvent* e) override {
    if (impl && impl->RaiseKey(e)) {
      e->accept();
      return;
    }
    QListView::keyPressEvent(e);
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (!impl) return QListView::mousePressEvent(e);
    bool claimed = impl->RaisePress(e);
    if (!claimed && impl && !impl->KeepsSelection(e)) QListView::mousePressEvent(e);
    Platform_SetContextualClick(false);
  }

  // The second press of a double click is a press like any other for the program.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    QMouseEvent press(QEvent::MouseButtonPress, e->position(), e->scenePosition(), e->globalPosition(),
                      e->button(), e->buttons(), e->modifiers());
    mousePressEvent(&press);
    e->setAccepted(press.isAccepted());
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    if (impl && impl->pressSwallowed) return e->accept();
    QListView::mouseMoveEvent(e);
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    if (impl && impl->pressSwallowed) {
      if (e->buttons() == Qt::NoButton) impl->pressSwallowed = false;
      return e->accept();
    }
    QListView::mouseReleaseEvent(e);
  }

  void contextMenuEvent(QContextMenuEvent* e) override {
    e->accept();
    if (!impl) return;
    if (impl->suppressContextMenu && e->reason() == QContextMenuEvent::Mouse) {
      impl->suppressContextMenu = false;
      return;
    }
    impl->suppressContextMenu = false;
    impl->ShowContextMenu(e->pos().x(), e->pos().y());
  }

  void dragEnterEvent(QDragEnterEvent* e) override {
    if (impl && impl->AcceptsDrag(e->mimeData()))
      e->acceptProposedAction();
    else
      e->ignore();
  }

  void dragMoveEvent(QDragMoveEvent* e) override {
    if (impl && impl->AcceptsDrag(e->mimeData()))
      e->acceptProposedAction();
    else
      e->ignore();
  }

  void dragLeaveEvent(QDragLeaveEvent* e) override { e->accept(); }

  void dropEvent(QDropEvent* e) override {
    if (impl && impl->AcceptsDrag(e->mimeData()))
      impl->Drop(e);
    else
      e->ignore();
  }

  // Rows are only ever copied out, never moved: nothing may remove them after a drag.
  void startDrag(Qt::DropActions) override { QListView::startDrag(Qt::CopyAction); }
};

String KeyText(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Backspace: return "\x08";
    case Qt::Key_Delete: return "\x7F";
    case Qt::Key_Left: return "\x1C";
    case Qt::Key_Right: return "\x1D";
    case Qt::Key_Up: return "\x1E";
    case Qt::Key_Down: return "\x1F";
    case Qt::Key_Return: return "\x0D";
    case Qt::Key_Enter: return "\x03";
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return "\x09";
    case Qt::Key_Escape: return "\x1B";
    case Qt::Key_Home: return "\x01";
    case Qt::Key_End: return "\x04";
    case Qt::Key_PageUp: return "\x0B";
    case Qt::Key_PageDown: return "\x0C";
    default: return e->text().toStdString();
  }
}

int64 ActionCode(Qt::DropAction a) {
  switch (a) {
    case Qt::CopyAction: return 1;
    case Qt::MoveAction: return 2;
    case Qt::LinkAction: return 3;
    default: return 0;
  }
}

}  // namespace listbox_qt

// ---------------------------------------------------------------------------------------------
// Impl

Listbox::Impl::Impl(Listbox& list, ListView* v) : owner(list), view(v) {
  model = new ListModel(this, v);
  delegate = new CellDelegate(this, v);
  // Counted for tests: one reset per rebuild is the list's promise.
  QObject::connect(model, &QAbstractItemModel::modelReset, model, [m = model.data()] {
    m->setProperty("vorlynModelResets", m->property("vorlynModelResets").toLongLong() + 1);
  });
  v->setModel(model);
  v->setItemDelegate(delegate);
  font = QApplication::font();
  v->setFont(font);
  v->impl = this;
}

Listbox::Impl::~Impl() {
  if (view) view->impl = nullptr;
  if (delegate) delegate->impl_ = nullptr;
  if (model) {
    // The view may outlive the list for a moment: leave it a consistent, empty model.
    if (!resetPending) model->beginResetModel();
    rows.clear();
    texts.clear();
    model->impl_ = nullptr;
    model->endResetModel();
  }
  resetPending = false;
}

bool Listbox::Impl::Live() const { return view && model; }

void Listbox::Impl::BeginReset() {
  if (resetPending || !Live()) return;
  model->beginResetModel();
  resetPending = true;
  // At the latest, the view catches up once the caller returns to the event loop.
  QPointer<ListView> v = view;
  QTimer::singleShot(0, view.data(), [v] {
    if (v && v->impl) v->impl->Flush();
  });
}

void Listbox::Impl::Flush() {
  if (!resetPending) return;
  resetPending = false;
  layoutDirty = true;
  if (model) model->endResetModel();
}

void Listbox::Impl::EnsureLayout() {
  Flush();
  if (layoutDirty && view) view->doItemsLayout();
}

void Listbox::Impl::Append(std::string_view text, std::unique_ptr<std::vector<String>> more) {
  const int n = static_cast<int>(rows.size());
  const bool announce = !resetPending && Live();
  if (announce) model->beginInsertRows(QModelIndex(), n, n);
  Row& row = rows.emplace_back();
  row.more = std::move(more);
  SetText(row, text);
  if (announce) model->endInsertRows();
  layoutDirty = true;
}

void Listbox::Impl::SetText(Row& r, std::string_view text) {
  garbage += r.length;
  r.offset = texts.size();
  r.length = text.size();
  texts.append(text);
}

void Listbox::Impl::Forget(const Row& r) {
  garbage += r.length;
  Compact(&r);
}

// Once most of the store is text that no row uses, the rest is copied together.
void Listbox::Impl::Compact(const Row* leaving) {
  if (garbage < 4096 || garbage < texts.size() / 2) return;
  String kept;
  kept.reserve(texts.size() - garbage);
  for (Row& row : rows) {
    if (&row == leaving) continue;
    const size_t offset = kept.size();
    kept.append(TextOf(row));
    row.offset = offset;
  }
  texts.swap(kept);
  garbage = 0;
}

void Listbox::Impl::CheckRow(int64 row, const char* what) const {
  if (row < 0 || row >= static_cast<int64>(rows.size()))
    throw OutOfBoundsException(String(what) + ": row " + std::to_string(row) + " is out of bounds");
}

void Listbox::Impl::ApplyScroll() {
  if (!wantedScroll || !view) return;
  QScrollBar* bar = view->verticalScrollBar();
  bar->setValue(static_cast<int>(*wantedScroll));
  // Once the list is on screen its range is final, so a clamped value is the answer.
  if (bar->value() == *wantedScroll || view->isVisible()) wantedScroll.reset();
}

int64 Listbox::Impl::CurrentScroll() const {
  if (wantedScroll) {
    int64 last = std::max<int64>(0, static_cast<int64>(rows.size()) - 1);
    return std::clamp<int64>(*wantedScroll, 0, last);
  }
  return view ? view->verticalScrollBar()->value() : 0;
}

void Listbox::Impl::PaintCell(QPainter& p, const QRect& rect, int64 row, bool selected, bool isRow) {
  p.save();
  p.translate(rect.topLeft());
  const QRect local(0, 0, rect.width(), rect.height());
  p.setClipRect(local, Qt::IntersectClip);
  {
    Graphics g(p, rect.width(), rect.height());
    const bool backgroundDrawn = Platform::Enter([&] { return owner.CellBackgroundPaint.Raise(owner, g, row, 0); });
    if (!backgroundDrawn && isRow && selected && view)
      p.fillRect(local, view->palette().color(QPalette::Active, QPalette::Highlight));
    if (isRow) {
      QFontMetrics fm(font);
      const int64 x = 2;
      const int64 y = (rect.height() - fm.height()) / 2 + fm.ascent();
      g.ForeColor = 0x000000;
      const bool textDrawn = Platform::Enter([&] { return owner.CellTextPaint.Raise(owner, g, row, 0, x, y); });
      if (!textDrawn && row < static_cast<int64>(rows.size()) && rows[row].length > 0) {
        const auto cell = TextOf(rows[row]);
        QString text = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
        text = fm.elidedText(text, Qt::ElideRight, std::max(0, rect.width() - static_cast<int>(x) - 2));
        p.setFont(font);
        p.setPen(ToQColor(g.ForeColor));
        p.drawText(QPoint(static_cast<int>(x), static_cast<int>(y)), text);
      }
    }
  }
  p.restore();
}

void Listbox::Impl::ShowContextMenu(int x, int y) {
  auto keep = KeepAlive();
  auto base = std::make_shared<MenuItem>();
  Platform::Enter([&] {
    owner.ConstructContextualMenu.Raise(owner, *base, x, y);
    if (base->Count() == 0) return;
    auto chosen = base->PopUp();
    if (chosen) owner.ContextualMenuAction.Raise(owner, *chosen);
  });
}

bool Listbox::Impl::RaisePress(QMouseEvent* e) {
  auto keep = KeepAlive();
  suppressContextMenu = false;
  pressSwallowed = false;
  const bool contextual = e->button() == Qt::RightButton ||
                          (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier));
  Platform_SetContextualClick(contextual);
  const QPoint pos = e->position().toPoint();
  const bool claimed = Platform::Enter([&] { return owner.MouseDown.Raise(owner, pos.x(), pos.y()); });
  if (!claimed) return false;
  pressSwallowed = true;
  suppressContextMenu = true;
  e->accept();
  return true;
}

// With RequiresSelection, a press on no row, or a Ctrl-press on the only selected row, would
// leave nothing selected: the list keeps its selection instead.
bool Listbox::Impl::KeepsSelection(QMouseEvent* e) {
  if (!owner.RequiresSelection || !Live() || e->button() != Qt::LeftButton) return false;
  QItemSelectionModel* sel = view->selectionModel();
  if (!sel->hasSelection()) return false;
  const QModelIndex at = view->indexAt(e->position().toPoint());
  bool keep = !at.isValid();
  if (at.isValid() && (e->modifiers() & Qt::ControlModifier) && sel->isSelected(at) &&
      sel->selectedRows(0).size() == 1)
    keep = true;
  if (keep) e->accept();
  return keep;
}

bool Listbox::Impl::RaiseKey(QKeyEvent* e) {
  const String key = KeyText(e);
  if (key.empty()) return false;  // a modifier alone is not a key for the program
  auto keep = KeepAlive();
  return Platform::Enter([&] { return owner.KeyDown.Raise(owner, key); });
}

namespace {

// The busy cursor over the program's windows while it lives, on every way out.
class BusyCursor {
 public:
  BusyCursor() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QGuiApplication::sync();  // shown now: the event loop waits until the work is done
  }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

bool CarriesLocalFile(std::string_view list) {
  std::string_view line;
  for (size_t pos = 0; DragItem::NextLine(list, pos, line);)
    if (FileAddressRest(line)) return true;
  return false;
}

}  // namespace

void Listbox::Impl::Drop(QDropEvent* e) {
  // The one transfer of the list from the drag source, walked in place: a file at a time.
  const QByteArray data = e->mimeData()->data(QStringLiteral("text/uri-list"));
  const std::string_view list(data.constData(), static_cast<size_t>(data.size()));
  // Addresses without a local file (web links only) bring nothing: the drop is refused, as a
  // drag of text is, and the rows stay as they are.
  if (!CarriesLocalFile(list)) {
    e->ignore();
    return;
  }
  e->setDropAction(e->proposedAction());
  e->accept();
  auto keep = KeepAlive();
  const int64 action = ActionCode(e->dropAction());
  BusyCursor busy;
  DragItem drag(list);
  Platform::Enter([&] { owner.DropObject.Raise(owner, drag, action); });
  if (Live()) EnsureLayout();
}

// ---------------------------------------------------------------------------------------------
// Listbox

Listbox::Listbox() : Control(new ListView) {
  impl_ = std::make_unique<Impl>(*this, static_cast<ListView*>(Widget()));
}

Listbox::~Listbox() = default;

void Listbox::AddRow(const String& text) { impl_->Append(text, nullptr); }

void Listbox::AddRow(const std::vector<String>& cells) {
  std::unique_ptr<std::vector<String>> more;
  if (cells.size() > 1) more = std::make_unique<std::vector<String>>(cells.begin() + 1, cells.end());
  impl_->Append(cells.empty() ? std::string_view() : std::string_view(cells[0]), std::move(more));
}

void Listbox::RemoveRow(int64 row) {
  auto& d = *impl_;
  d.CheckRow(row, "RemoveRow");
  d.Forget(d.rows[row]);
  if (d.resetPending || !d.Live()) {
    d.rows.erase(d.rows.begin() + row);
  } else {
    d.model->beginRemoveRows(QModelIndex(), static_cast<int>(row), static_cast<int>(row));
    d.rows.erase(d.rows.begin() + row);
    d.model->endRemoveRows();
  }
  d.layoutDirty = true;
}

void Listbox::DeleteAllRows() {
  auto& d = *impl_;
  d.BeginReset();
  // The memory stays for the next rebuild of about the same size, not after the list shrank.
  if (d.rows.capacity() > 2 * d.rows.size() + 1024)
    std::vector<Row>().swap(d.rows);
  else
    d.rows.clear();
  if (d.texts.capacity() > 2 * d.texts.size() + 65536)
    String().swap(d.texts);
  else
    d.texts.clear();
  d.garbage = 0;
  // An emptied list shows from its top, as a person sees it; a rebuild sets its position back.
  d.wantedScroll = 0;
  d.layoutDirty = true;
}

int64 Listbox::ListCount() const { return static_cast<int64>(impl_->rows.size()); }

int64 Listbox::LastRowIndex() const { return static_cast<int64>(impl_->rows.size()) - 1; }

String Listbox::Cell(int64 row, int64 column) const {
  impl_->CheckRow(row, "Cell");
  const Row& r = impl_->rows[row];
  if (column == 0) return String(impl_->TextOf(r));
  if (column < 0 || !r.more || column > static_cast<int64>(r.more->size())) return String();
  return (*r.more)[column - 1];
}

void Listbox::SetCell(int64 row, int64 column, const String& text) {
  auto& d = *impl_;
  d.CheckRow(row, "Cell");
  if (column < 0) throw OutOfBoundsException("Cell: column " + std::to_string(column) + " is out of bounds");
  Row& r = d.rows[row];
  if (column == 0) {
    d.SetText(r, text);
    d.Compact(nullptr);
  } else {
    if (!r.more) r.more = std::make_unique<std::vector<String>>();
    if (static_cast<int64>(r.more->size()) < column) r.more->resize(column);
    (*r.more)[column - 1] = text;
  }
  if (!d.resetPending && d.Live()) {
    QModelIndex i = d.model->index(static_cast<int>(row), 0);
    emit d.model->dataChanged(i, i);
  }
}

Variant Listbox::RowTagAt(int64 row) const {
  impl_->CheckRow(row, "RowTagAt");
  return impl_->rows[row].tag;
}

void Listbox::SetRowTagAt(int64 row, const Variant& tag) {
  impl_->CheckRow(row, "RowTagAt");
  impl_->rows[row].tag = tag;
}

bool Listbox::Selected(int64 row) const {
  auto& d = *impl_;
  d.Flush();
  // Rows past the end (the empty cells painted below the last row) are never selected.
  if (row < 0 || row >= static_cast<int64>(d.rows.size()) || !d.Live()) return false;
  return d.view->selectionModel()->isSelected(d.model->index(static_cast<int>(row), 0));
}

void Listbox::SetSelected(int64 row, bool selected) {
  auto& d = *impl_;
  d.CheckRow(row, "Selected");
  d.Flush();
  if (!d.Live()) return;
  QModelIndex i = d.model->index(static_cast<int>(row), 0);
  QItemSelectionModel::SelectionFlags how = QItemSelectionModel::Deselect;
  if (selected)
    how = d.selectionType == 1 ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
  d.view->selectionModel()->select(i, how | QItemSelectionModel::Rows);
}

int64 Listbox::SelectedRowCount() const {
  auto& d = *impl_;
  d.Flush();
  if (!d.Live()) return 0;
  return d.view->selectionModel()->selectedRows(0).size();
}

int64 Listbox::ScrollPosition() const {
  auto& d = *impl_;
  d.EnsureLayout();
  return d.CurrentScroll();
}

void Listbox::SetScrollPosition(int64 row) {
  auto& d = *impl_;
  d.EnsureLayout();
  const int64 last = std::max<int64>(0, static_cast<int64>(d.rows.size()) - 1);
  // Kept until the view's range allows it (right after a rebuild, before the layout).
  d.wantedScroll = std::clamp<int64>(row, 0, last);
  d.ApplyScroll();
}

// Any drag of files is taken: the type's extensions are judged file by file by the drop handler,
// since a drag that mixes wanted and other files must still deliver the wanted ones.
void Listbox::AcceptFileDrop(const FileType& /*type*/) {
  auto& d = *impl_;
  d.acceptDrops = true;
  if (!d.view) return;
  d.view->setAcceptDrops(true);
  d.view->viewport()->setAcceptDrops(true);
}

void Listbox::SetDefaultRowHeight(int pixels) {
  rowHeight_ = std::max(1, pixels);
  auto& d = *impl_;
  if (!d.Live()) return;
  // The uniform item size is cached by the view; a new one takes a new layout.
  d.view->setUniformItemSizes(false);
  d.view->setUniformItemSizes(true);
  d.layoutDirty = true;
  d.view->viewport()->update();
}

void Listbox::SetFontName(const String& name) {
  auto& d = *impl_;
  if (name.empty() || name == "System")
    d.font.setFamily(QApplication::font().family());
  else
    d.font.setFamily(QString::fromStdString(name));
  if (d.view) d.view->setFont(d.font);
}

void Listbox::SetFontSize(double pixels) {
  auto& d = *impl_;
  QFont base = QApplication::font();
  if (pixels > 0)
    d.font.setPixelSize(std::max(1, static_cast<int>(pixels + 0.5)));
  else if (base.pixelSize() > 0)
    d.font.setPixelSize(base.pixelSize());
  else
    d.font.setPointSizeF(base.pointSizeF());
  if (d.view) d.view->setFont(d.font);
}

void Listbox::SetHasBorder(bool on) {
  if (impl_->view) impl_->view->setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
}

void Listbox::SetHasHeader(bool /*on*/) {}  // a list of one column shows no heading row

void Listbox::SetColumnCount(int count) { impl_->columnCount = std::max(1, count); }

void Listbox::SetHasVerticalScrollbar(bool on) {
  if (impl_->view) impl_->view->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void Listbox::SetHasHorizontalScrollbar(bool on) {
  if (impl_->view)
    impl_->view->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void Listbox::SetAllowFocusRing(bool on) {
  if (impl_->view) impl_->view->setAttribute(Qt::WA_MacShowFocusRect, on);
}

void Listbox::SetRowSelectionType(int type) {
  auto& d = *impl_;
  d.selectionType = type == 1 ? 1 : 0;
  if (d.view)
    d.view->setSelectionMode(d.selectionType == 1 ? QAbstractItemView::ExtendedSelection
                                                  : QAbstractItemView::SingleSelection);
}

void Listbox::SetAllowRowDragging(bool on) {
  auto& d = *impl_;
  d.rowDragging = on;
  // Only the drag out is switched; drops stay as AcceptFileDrop left them.
  if (d.view) d.view->setDragEnabled(on);
}
