// Shared test support: a fresh temporary folder per test, fakes behind the platform's seams, and
// a manual clock for deferred calls.
#pragma once
#include <functional>
#include <map>
#include "platform/Core.h"
#include "platform/Files.h"
#include "platform/MenuBar.h"

namespace Support {

// The backend base address every test starts with: a local port where nothing listens.
inline constexpr const char* kNoBackend = "http://127.0.0.1:1";

// Registers a fresh application object (version data, menu bar) and makes the file types; the
// registration ends with the test.
void StartApplication();

// This test's own temporary folder (application data, shared preferences and the lock live in it).
String TempDir();
// A file of tests/fixtures.
String Fixture(const String& name);
// Copies a fixture into dir under newName (or its own name); answers the copy's path.
String CopyFixture(const String& name, const String& dir, const String& newName = "");
void WriteFile(const String& path, const String& content);
// Runs fn as an unprivileged user, so that permissions really apply: in a child process that
// becomes "nobody" when the tests run as root (root passes every permission check), in this
// process otherwise. Answers fn's result, or -1 when the child did not end normally. The test's
// temporary folder is opened up (0755) so that the child can reach it.
int RunUnprivileged(const std::function<int()>& fn);
// Caps the size of the files this process (and the children it starts meanwhile) writes, for any
// user, root included: the write that crosses the cap fails with EFBIG, as on a full disk, instead
// of raising SIGXFSZ. Undone at the end of the scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(unsigned long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  unsigned long savedSoft_ = 0;
  void (*savedHandler_)(int) = nullptr;
};
// A shell script installed as the command `name` first on the search path (in the test's
// temporary folder); the search path is put back at the end of the scope.
class CommandOnPath {
 public:
  CommandOnPath(const String& name, const String& script);
  ~CommandOnPath();
  CommandOnPath(const CommandOnPath&) = delete;
  CommandOnPath& operator=(const CommandOnPath&) = delete;

 private:
  String oldPath_;
};
// The user and group ids RunUnprivileged's child takes ("nobody").
std::pair<unsigned, unsigned> UnprivilegedIds();
String ReadFile(const String& path);
bool FileExists(const String& path);

// What the program asked of the seams during this test.
struct Recorded {
  std::vector<String> messages;  // message boxes
  std::vector<String> urls;      // ShowURL
  std::vector<std::pair<String, String>> saveDialogs;  // (filter, proposed name)
  std::vector<std::vector<String>> menus;               // texts of each popped-up menu
  struct Dialog {
    String message, explanation, action, cancel;  // a hidden button's caption is shown as ""
  };
  std::vector<Dialog> dialogs;  // message dialogs
};
Recorded& Seen();

// The answer of the next save dialogs: a path, or "" to cancel.
void AnswerSaveDialog(const String& path);
// Picks the entry of that text in the next popped-up menus; "" dismisses them.
void AnswerMenu(const String& text);
// Presses the visible button of that caption in the next message dialogs; by default, and when no
// visible button has it, the cancel button.
void AnswerDialog(const String& caption);

// Deferred calls run only when the test advances the clock.
class Clock {
 public:
  void Schedule(int64 ms, std::function<void()> fn);
  // Runs everything due within ms from now, in due order; answers how many ran.
  int Advance(int64 ms);
  int64 Now() const { return now_; }
  // Delays (from now) of the calls still pending, soonest first.
  std::vector<int64> Pending() const;
  void Clear() { pending_.clear(); }

 private:
  int64 now_ = 0;
  int64 seq_ = 0;
  std::multimap<std::pair<int64, int64>, std::function<void()>> pending_;
};
Clock& TheClock();

}  // namespace Support
