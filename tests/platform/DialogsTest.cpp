// The real message boxes and save dialog, as a person meets them (offscreen).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/testing/Testing.h"
#include "support/Support.h"

namespace fs = std::filesystem;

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

// Direction controls in a text from outside (a version, a file name) are shown, not applied:
// "9.0\u202Eexe.gnp" would read "9.0png.exe".
TEST(MessageBoxes, ShowDirectionControlsInsteadOfApplyingThem) {
  const String name = "Your playlist could not be saved as \"/home/ann/list\u202Etxt.exe\".";
  const String shownName = "Your playlist could not be saved as \"/home/ann/list<U+202E>txt.exe\".";
  const auto box = Testing::ReadMessageBox([&] { MessageBox(name); });
  ASSERT_TRUE(box.Shown);
  EXPECT_EQ(box.Message.Shown, shownName);

  MessageDialog d;
  d.Message = "New \u2067update\u2069 is available!";
  d.Explanation = "You can now upgrade to version 9.0\u202Eexe.gnp\n\u202Bnotes\u202C";
  const auto dialog = Testing::ReadMessageBox([&] { d.ShowModal(); });
  ASSERT_TRUE(dialog.Shown);
  EXPECT_EQ(dialog.Message.Shown, "New <U+2067>update<U+2069> is available!");
  EXPECT_EQ(dialog.Explanation.Shown, "You can now upgrade to version 9.0<U+202E>exe.gnp\n<U+202B>notes<U+202C>");
}

// A text is shown up to 4,000 characters, then cut with "…" (one long word: the box stays one
// line high, so nothing else cuts it).
TEST(MessageDialog, ShowsAtMostFourThousandCharactersOfAText) {
  const struct {
    size_t length;
    String shown;
  } cases[] = {{4000, String(4000, '9')}, {4001, String(4000, '9') + "\u2026"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    MessageDialog d;
    d.Message = "New update is available!";
    d.Explanation = String(c.length, '9');
    const auto box = Testing::ReadMessageBox([&] { d.ShowModal(); });
    ASSERT_TRUE(box.Shown);
    EXPECT_EQ(box.Explanation.Text, c.shown);
  }
}

// Texts of any length: the box stays on its screen with every button on it, and shows the start
// of each text, cut with "…" where it had to be.
TEST(MessageBoxes, StayOnTheScreenWhateverTheirTexts) {
  auto repeat = [](const String& part, int times) {
    String s;
    for (int i = 0; i < times; ++i) s += part;
    return s;
  };
  const String megabyteWord(1 << 20, '9');
  const String manyLines = repeat("line\n", 100000);
  const String manyWords = repeat("word ", 40000);
  const String cjk = repeat("\u7248", 4000);  // no spaces: every character a place to wrap
  const struct {
    const char* name;
    String message, explanation;
    String shownStart;  // of the explanation, or of the message when there is none
  } cases[] = {
      {"LongVersion", "New update is available!", "You can now upgrade to version " + megabyteWord + "\nd",
       "You can now upgrade to version 999"},
      {"ManyLines", "New update is available!", "You can now upgrade to version 3\n" + manyLines,
       "You can now upgrade to version 3\nline\nline\n"},
      {"ManyWords", "New update is available!", "You can now upgrade to version 3\n" + manyWords,
       "You can now upgrade to version 3\nword word "},
      {"WideCharacters", "New update is available!", cjk, "\u7248\u7248"},
      {"LongMessageAndExplanation", manyLines, manyWords, ""},
      {"MessageOnly", "Your playlist could not be saved as \"" + manyLines + "\".", "",
       "Your playlist could not be saved as \"line\nline\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::ShownMessageBox box;
    size_t buttons = 2;
    if (c.explanation.empty()) {
      box = Testing::ReadMessageBox([&] { MessageBox(c.message); });
      buttons = 1;
    } else {
      MessageDialog d;
      d.Message = c.message;
      d.Explanation = c.explanation;
      d.ActionButton->Caption = "Upgrade";
      d.CancelButton->Caption = "Not Now";
      d.CancelButton->Visible = true;
      box = Testing::ReadMessageBox([&] { d.ShowModal(); });
    }
    ASSERT_TRUE(box.Shown);
    EXPECT_GT(box.Available.Height, 0);
    EXPECT_TRUE(box.Available.Contains(box.Frame))
        << box.Frame.Width << "x" << box.Frame.Height << " at " << box.Frame.Left << "," << box.Frame.Top << " on "
        << box.Available.Width << "x" << box.Available.Height;
    ASSERT_EQ(buttons, box.Buttons.size());
    for (const auto& b : box.Buttons) {
      EXPECT_TRUE(box.Frame.Contains(b)) << b.Left << "," << b.Top;
      EXPECT_TRUE(box.Available.Contains(b)) << b.Left << "," << b.Top;
    }
    const String& shown = c.explanation.empty() ? box.Message.Shown : box.Explanation.Shown;
    EXPECT_EQ(shown.substr(0, c.shownStart.size()), c.shownStart);
    const String mark = "\u2026";
    EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), mark.size())), mark);
  }
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  void Set(const char* name, const String& value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<String>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) setenv(it->first, it->second->c_str(), 1);
      else unsetenv(it->first);
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<String>>> saved_;
};

// The dialog promises "Text files (*.txt)": a name typed without an extension gets it, also in the
// question about replacing a file; a name with its own extension is kept.
TEST(SaveDialog, ANameWithoutExtensionGetsTheFiltersOne) {
  const String home = Support::TempDir() + "/home";
  fs::create_directories(home);
  ScopedEnv env;
  env.Set("HOME", home);
  env.Set("XDG_CONFIG_HOME", Support::TempDir() + "/config");
  Support::WriteFile(home + "/taken.txt", "old");

  const struct {
    const char* typed;
    const char* saved;
    const char* question;  // "" when none is asked
  } cases[] = {
      {"list1", "list1.txt", ""},
      {"list1.txt", "list1.txt", ""},
      {"list1.md", "list1.md", ""},
      {"My list.final", "My list.final", ""},
      {"taken", "taken.txt", "taken.txt already exists."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto answer = Testing::TypeIntoSaveDialog(".txt", "My Vorlyn Playlist.txt", c.typed);
    EXPECT_EQ(answer.Path, home + "/" + c.saved);
    EXPECT_EQ(answer.OverwriteQuestion.substr(0, answer.OverwriteQuestion.find('\n')), c.question);
  }
}

}  // namespace
