/*
 * Reads and replaces the system clipboard's plain text through Qt; without a clipboard, reading
 * answers empty text and writing does nothing.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

String Clipboard::Text() const {
  QClipboard* board = QGuiApplication::clipboard();
  if (!board) return String();
  return board->text().toStdString();
}

void Clipboard::SetText(const String& text) {
  QClipboard* board = QGuiApplication::clipboard();
  if (!board) return;
  board->setText(QString::fromStdString(text));
}
