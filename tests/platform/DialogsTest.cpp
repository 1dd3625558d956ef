// The real message boxes and save dialog, as a person meets them (offscreen).
#include <gtest/gtest.h>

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
