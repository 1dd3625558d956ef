#include "Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include "QtSupport.h"
#include "Seams.h"

void MessageBox(const String& message) {
  if (auto& seam = Seams::Current().messageBox) return seam(message);
  QMessageBox box(QApplication::activeWindow());
  box.setText(Q(message));
  box.setIcon(QMessageBox::NoIcon);
  box.exec();
}

void ShowURL(const String& url) {
  if (auto& seam = Seams::Current().showURL) return seam(url);
  QDesktopServices::openUrl(QUrl(Q(url)));
}
