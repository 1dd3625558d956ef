// Real drops on a list box, as a file manager or a text editor would deliver them.
#include "TestingList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include "Testing.h"

namespace Testing {
namespace {

QAbstractItemView* ViewOf(Listbox& list) { return qobject_cast<QAbstractItemView*>(list.Widget()); }

// Drag data as another program offers it: the file list is fetched from the source on each
// request, so every request is counted. The list is handed over as the bytes given, as an X11
// drop delivers them; QMimeData's own store would parse it into URLs and encode it again.
class SourceData : public QMimeData {
 public:
  explicit SourceData(QByteArray uriList = {}, bool hasList = false)
      : uriList_(std::move(uriList)), hasList_(hasList) {}
  mutable int listFetches = 0;

  QStringList formats() const override {
    QStringList f = QMimeData::formats();
    if (hasList_) f.prepend(QStringLiteral("text/uri-list"));
    return f;
  }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    if (mimeType != QLatin1String("text/uri-list")) return QMimeData::retrieveData(mimeType, type);
    ++listFetches;
    return hasList_ ? QVariant(uriList_) : QMimeData::retrieveData(mimeType, type);
  }

 private:
  QByteArray uriList_;
  bool hasList_;
};

// Enter, move and drop at the middle of the list, each only when the one before was accepted.
void SendDrop(Listbox& list, QMimeData& mime) {
  QAbstractItemView* view = ViewOf(list);
  if (!view) return;
  QWidget* target = view->viewport();
  const QPoint pos = target->rect().center();
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  if (!target->acceptDrops()) return;
  QDragEnterEvent enter(pos, actions, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return;
  QDragMoveEvent move(pos, actions, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  if (!move.isAccepted()) return;
  QDropEvent drop(QPointF(pos), actions, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

}  // namespace

int DropURIList(Listbox& list, const String& bytes) {
  SourceData mime(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), true);
  SendDrop(list, mime);
  return mime.listFetches;
}

int DropURIs(Listbox& list, const std::vector<String>& uris) {
  // The text/uri-list bytes a file manager sends: one URI a line, CR LF after each.
  String lines;
  for (const auto& uri : uris) lines += uri + "\r\n";
  return DropURIList(list, lines);
}

std::vector<String> FileURIs(const std::vector<String>& paths) {
  std::vector<String> uris;
  uris.reserve(paths.size());
  for (const auto& p : paths) {
    // Every byte of the path as it is on disk, UTF-8 or not, percent-encoded.
    const QByteArray bytes = QByteArray(p.data(), static_cast<qsizetype>(p.size())).toPercentEncoding("/");
    uris.push_back("file://" + bytes.toStdString());
  }
  return uris;
}

int DropFiles(Listbox& list, const std::vector<String>& paths) { return DropURIs(list, FileURIs(paths)); }

void DropText(Listbox& list, const String& text) {
  SourceData mime;
  mime.setText(QString::fromStdString(text));
  SendDrop(list, mime);
}

int64 ListModelResets(Listbox& list) {
  QAbstractItemView* view = ViewOf(list);
  if (!view || !view->model()) return 0;
  return view->model()->property("vorlynModelResets").toLongLong();
}

String OverrideCursor() {
  const QCursor* c = QGuiApplication::overrideCursor();
  if (!c) return "";
  return c->shape() == Qt::WaitCursor ? "busy" : "other";
}

}  // namespace Testing
