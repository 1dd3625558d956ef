#include "Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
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
