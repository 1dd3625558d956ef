// Real drops on a list box, as a file manager or a text editor would deliver them.
#include "TestingList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "Testing.h"

namespace Testing {
namespace {

QAbstractItemView* ViewOf(Listbox& list) { return qobject_cast<QAbstractItemView*>(list.Widget()); }

// Enter, move and drop at the middle of the list, each only when the one before was accepted.
void SendDrop(Listbox& list, QMimeData* mime) {
  QAbstractItemView* view = ViewOf(list);
  if (!view) {
    delete mime;
    return;
  }
  QWidget* target = view->viewport();
  const QPoint pos = target->rect().center();
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  if (target->acceptDrops()) {
    QDragEnterEvent enter(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (enter.isAccepted()) {
      QDragMoveEvent move(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &move);
      if (move.isAccepted()) {
        QDropEvent drop(QPointF(pos), actions, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
      }
    }
  }
  delete mime;
}

}  // namespace

void DropFiles(Listbox& list, const std::vector<String>& paths) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  for (const auto& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
  mime->setUrls(urls);
  SendDrop(list, mime);
}

void DropText(Listbox& list, const String& text) {
  auto* mime = new QMimeData;
  mime->setText(QString::fromStdString(text));
  SendDrop(list, mime);
}

int64 ListModelResets(Listbox& list) {
  QAbstractItemView* view = ViewOf(list);
  if (!view || !view->model()) return 0;
  return view->model()->property("vorlynModelResets").toLongLong();
}

}  // namespace Testing
