// The real message boxes, as a person meets them (offscreen).
#include <gtest/gtest.h>

#include "platform/Dialogs.h"
#include "platform/testing/Testing.h"
#include "support/Support.h"

namespace {

// Texts from outside, each shown exactly as typed: Qt guesses markup from a tag on the first line.
const char* const kOutsideTexts[] = {
    "9 <a href='file:///etc/passwd'>NOTES</a>",
    "<b>markup</b> first\nsecond line <notes>\n<i>third</i>",
    "Your playlist could not be saved as \"/home/ann/<img src='x'>list.txt\".\n\nPermission denied",
    "plain &lt; entity &amp; <br> tag",
    "line one\nline two",
};

TEST(MessageBox, ShowsItsTextAsTyped) {
  for (const String text : kOutsideTexts) {
    SCOPED_TRACE(text);
    const auto box = Testing::ReadMessageBox([&] { MessageBox(text); });
    ASSERT_TRUE(box.Shown);
    EXPECT_TRUE(box.Message.PlainText);
    EXPECT_EQ(box.Message.Shown, text);
  }
}

TEST(MessageDialog, ShowsMessageAndExplanationAsTyped) {
  for (const String text : kOutsideTexts) {
    SCOPED_TRACE(text);
    MessageDialog d;
    d.Message = "<b>New</b> update is available!";
    d.Explanation = "You can now upgrade to version " + text;
    d.CancelButton->Visible = true;
    std::shared_ptr<MessageDialogButton> answer;
    const auto box = Testing::ReadMessageBox([&] { answer = d.ShowModal(); });
    ASSERT_TRUE(box.Shown);
    EXPECT_TRUE(box.Message.PlainText);
    EXPECT_EQ(box.Message.Shown, d.Message);
    EXPECT_TRUE(box.Explanation.PlainText);
    EXPECT_EQ(box.Explanation.Shown, d.Explanation);
    EXPECT_EQ(answer, d.CancelButton) << "closed without a button: the cancel answer";
  }
}

}  // namespace
