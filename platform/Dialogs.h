// Messages to the user and the web browser.
#pragma once
#include "Core.h"

// Texts in these boxes often come from outside: they are shown as plain text, direction
// controls written out, cut with "…" past a few thousand characters or where the box would not
// fit its screen.

// A plain modal message box.
void MessageBox(const String& message);

// Opens the address in the default web browser.
void ShowURL(const String& url);

class MessageDialogButton {
 public:
  String Caption;
  bool Visible = false;
  // True for the dialog's cancel button.
  bool IsCancel() const { return isCancel_; }

 private:
  friend class MessageDialog;
  bool isCancel_ = false;
};

// A modal dialog with a message, a smaller explanation under it, an action button ("OK", shown)
// and a cancel button ("Cancel", hidden until made visible).
class MessageDialog {
 public:
  MessageDialog();

  String Message, Explanation;
  std::shared_ptr<MessageDialogButton> ActionButton, CancelButton;

  // Shows the dialog modal for the whole application and waits for the person's answer: the
  // button that closed it. Closing it any other way counts as the cancel button.
  std::shared_ptr<MessageDialogButton> ShowModal();
};
