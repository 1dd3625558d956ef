#include "Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <limits>

#include "Application.h"
#include "QtSupport.h"
#include "Seams.h"
#include "Text.h"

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

// Each text of a box is cut to this before Qt lays it out: laying out a megabyte of text freezes
// the window for seconds. What is left is cut further where the box would not fit its screen.
constexpr size_t kMaxShownChars = 4000;

QString Bounded(const String& text) {
  return Q(Text::ForDisplay(text, kMaxShownChars, std::numeric_limits<size_t>::max()));
}

// A message box that stays on its screen, buttons included, whatever its texts: when it would
// not fit, the explanation and then the message are cut further (with "…") until it does.
class ScreenBoundBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* e) override {
    // Qt sizes the box to its texts here, at most as wide as the screen but as high as they are.
    QMessageBox::showEvent(e);
    QScreen* screen = this->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The window frame; some systems tell it only once the window is on the screen, so room for
    // a title bar is kept in any case.
    const QSize decoration = frameGeometry().size() - size();
    const int maxWidth = area.width() - decoration.width();
    const int maxHeight = area.height() - std::max(decoration.height(), area.height() / 10);
    auto fits = [&] {
      if (width() > maxWidth) {
        QLayout* l = layout();
        setFixedSize(maxWidth, l && l->hasHeightForWidth() ? l->totalHeightForWidth(maxWidth) : height());
      }
      return height() <= maxHeight;
    };
    const QSize sized = size();
    if (!fits()) {
      const bool explanationCut = !informativeText().isEmpty() &&
                                  CutToFit(informativeText(), [this](const QString& t) { setInformativeText(t); }, fits);
      if (!explanationCut) CutToFit(text(), [this](const QString& t) { setText(t); }, fits);
    }
    // Placed for its first size, which may have passed the screen.
    if (size() != sized || !area.contains(frameGeometry())) Centre(area);
  }

 private:
  // Keeps the longest start of the text, followed by "…", with which the box fits (each new text
  // resizes the shown box); false when not even "…" alone fits.
  static bool CutToFit(const QString& text, const std::function<void(const QString&)>& set,
                       const std::function<bool()>& fits) {
    auto setStart = [&](qsizetype n) {
      if (n > 0 && text[n - 1].isHighSurrogate()) --n;  // never half a character
      set(text.left(n) + QChar(0x2026));
    };
    qsizetype low = 0, high = text.size() - 1;
    setStart(0);
    if (!fits()) return false;
    while (low < high) {
      const qsizetype mid = (low + high + 1) / 2;
      setStart(mid);
      if (fits()) low = mid;
      else high = mid - 1;
    }
    setStart(low);
    fits();
    return true;
  }

  void Centre(const QRect& area) {
    const QRect frame = frameGeometry();
    move(area.left() + std::max(0, (area.width() - frame.width()) / 2),
         area.top() + std::max(0, (area.height() - frame.height()) / 2));
  }
};

}  // namespace

void MessageBox(const String& message) {
  if (auto& seam = Seams::Current().messageBox) return seam(message);
  ScreenBoundBox box(QApplication::activeWindow());
  // Untitled, the window would show the executable's file name.
  if (auto app = Application::Current(); app && !app->ProductName.empty()) box.setWindowTitle(Q(app->ProductName));
  box.setText(Bounded(message));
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
  ScreenBoundBox box;
  box.setWindowModality(Qt::ApplicationModal);
  box.setIcon(QMessageBox::NoIcon);
  box.setText(Bounded(Message));
  box.setInformativeText(Bounded(Explanation));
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
