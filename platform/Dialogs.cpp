#include "Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "Application.h"
#include "QtSupport.h"
#include "Seams.h"

namespace {

// The texts of these boxes come from outside (the backend's version and description, file names
// in messages): left to guess, Qt renders a first line with a tag as markup and its links open
// local files. They are shown as typed: tags as they are, LF as a line break, no links. Called
// once the texts are set, since the box makes its informative label only then and gives it no
// format of its own.
void ShowAsPlainText(QMessageBox& box) {
  box.setTextFormat(Qt::PlainText);
  for (QLabel* label : box.findChildren<QLabel*>()) {
    label->setTextFormat(Qt::PlainText);
    label->setOpenExternalLinks(false);
  }
}

}  // namespace

void MessageBox(const String& message) {
  if (auto& seam = Seams::Current().messageBox) return seam(message);
  QMessageBox box(QApplication::activeWindow());
  // Untitled, the window would show the executable's file name.
  if (auto app = Application::Current(); app && !app->ProductName.empty()) box.setWindowTitle(Q(app->ProductName));
  box.setText(Q(message));
  box.setIcon(QMessageBox::NoIcon);
  ShowAsPlainText(box);
  box.exec();
}

void ShowURL(const String& url) {
  if (auto& seam = Seams::Current().showURL) return seam(url);
  QDesktopServices::openUrl(QUrl(Q(url)));
}

MessageDialog::MessageDialog()
    : ActionButton(std::make_shared<MessageDialogButton>()), CancelButton(std::make_shared<MessageDialogButton>()) {
  ActionButton->Caption = "OK";
  ActionButton->Visible = true;
  CancelButton->Caption = "Cancel";
  CancelButton->isCancel_ = true;
}

std::shared_ptr<MessageDialogButton> MessageDialog::ShowModal() {
  if (auto& seam = Seams::Current().messageDialog) {
    auto answer = seam(*this);
    return answer ? answer : CancelButton;
  }
  // No parent: modal for the whole application, not a sheet on one window.
  QMessageBox box;
  box.setWindowModality(Qt::ApplicationModal);
  box.setIcon(QMessageBox::NoIcon);
  box.setText(Q(Message));
  box.setInformativeText(Q(Explanation));
  ShowAsPlainText(box);
  QPushButton* action = nullptr;
  QPushButton* cancel = nullptr;
  if (ActionButton && ActionButton->Visible) action = box.addButton(Q(ActionButton->Caption), QMessageBox::AcceptRole);
  if (CancelButton && CancelButton->Visible) cancel = box.addButton(Q(CancelButton->Caption), QMessageBox::RejectRole);
  if (action) box.setDefaultButton(action);
  if (cancel) box.setEscapeButton(cancel);
  box.exec();
  if (action && box.clickedButton() == action) return ActionButton;
  return CancelButton;
}
