#include "support/Support.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/App.h"
#include "app/FileTypes.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Seams.h"
#include "platform/Window.h"
#include "platform/testing/Testing.h"

namespace fs = std::filesystem;

namespace Support {
namespace {

String g_runDir;   // this run's own folder, made with mkdtemp in $TMPDIR; removed at the end
String g_tempDir;  // the current test's folder inside it
int g_testCount = 0;
Recorded g_seen;
std::vector<String> g_saveAnswers;
String g_menuAnswer;
String g_dialogAnswer;
Clock g_clock;

void InstallFakes() {
  Seams::Reset();
  auto& h = Seams::Current();
  h.applicationDataRoot = g_tempDir + "/appdata";
  h.sharedPreferencesRoot = g_tempDir + "/shared";
  h.lockFolder = g_tempDir + "/lock";
  // No test reaches the real backend: a window opened by a test posts its launch report and its
  // update check to a local port where nothing listens, unless the test runs its own server.
  h.backendBaseURL = kNoBackend;
  std::error_code ec;  // a folder that cannot be made fails the test that needs it, not the program
  fs::create_directories(h.applicationDataRoot, ec);
  fs::create_directories(h.sharedPreferencesRoot, ec);
  fs::create_directories(h.lockFolder, ec);
  h.messageBox = [](const String& m) { g_seen.messages.push_back(m); };
  h.showURL = [](const String& u) { g_seen.urls.push_back(u); };
  h.saveFileDialog = [](const String& filter, const String& name) -> std::shared_ptr<FolderItem> {
    g_seen.saveDialogs.emplace_back(filter, name);
    String answer = g_saveAnswers.empty() ? String() : g_saveAnswers.back();
    if (answer.empty()) return nullptr;
    return std::make_shared<FolderItem>(answer);
  };
  h.popUpMenu = [](MenuItem& menu) -> std::shared_ptr<MenuItem> {
    std::vector<String> texts;
    std::shared_ptr<MenuItem> chosen;
    for (int64 i = 0; i < menu.Count(); ++i) {
      auto item = menu.Item(i);
      texts.push_back(item->Text);
      if (!chosen && !g_menuAnswer.empty() && item->Text == g_menuAnswer) chosen = item;
    }
    g_seen.menus.push_back(texts);
    return chosen;
  };
  h.messageDialog = [](MessageDialog& d) -> std::shared_ptr<MessageDialogButton> {
    auto shown = [](const std::shared_ptr<MessageDialogButton>& b) { return b && b->Visible ? b->Caption : String(); };
    g_seen.dialogs.push_back({d.Message, d.Explanation, shown(d.ActionButton), shown(d.CancelButton)});
    for (auto& b : {d.ActionButton, d.CancelButton})
      if (b && b->Visible && !g_dialogAnswer.empty() && b->Caption == g_dialogAnswer) return b;
    return d.CancelButton;
  };
  h.callLater = [](int64 ms, std::function<void()> fn) { g_clock.Schedule(ms, std::move(fn)); };
  h.unhandledException = [](const std::exception& e) {
    ADD_FAILURE() << "unhandled exception reached the event loop: " << e.what();
  };
}

// Makes this run's folder: a folder of its own in $TMPDIR (or /tmp), so that runs of other users
// or other checkouts never meet. Answers "" and says why on stderr when it cannot be made.
String MakeRunDir() {
  const char* env = std::getenv("TMPDIR");
  const String base = env && *env ? String(env) : String("/tmp");
  String tmpl = base + "/vorlyn-tests-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    const int err = errno;
    std::cerr << "The tests cannot make their temporary folder " << tmpl << ": " << std::strerror(err)
              << " (TMPDIR names the folder it is made in)\n";
    return {};
  }
  return buf.data();
}

class PerTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    g_seen = Recorded{};
    g_saveAnswers.clear();
    g_menuAnswer.clear();
    g_dialogAnswer.clear();
    g_clock = Clock{};
    // The run folder is ours alone (mode 0700), so a numbered name cannot be taken already.
    g_tempDir = g_runDir + "/t-" + std::to_string(++g_testCount);
    std::error_code ec;
    if (!fs::create_directory(g_tempDir, ec) || ec)
      ADD_FAILURE() << "cannot make this test's temporary folder " << g_tempDir << ": "
                    << (ec ? ec.message() : "it exists already");
    InstallFakes();
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    // One line per skip, with its reason, for scripts/test.sh to list after the run.
    if (const auto* result = info.result(); result && result->Skipped()) {
      String reason;
      for (int i = 0; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).skipped()) reason = result->GetTestPartResult(i).message();
      std::replace(reason.begin(), reason.end(), '\n', ' ');
      std::cout << "skipped: " << info.test_suite_name() << "." << info.name() << ": "
                << (reason.empty() ? String("no reason given") : reason) << std::endl;
    }
    // The test's fixture and locals are gone by now: before any event is processed, drop every
    // seam the test installed (they may capture them) and every deferred call still pending.
    InstallFakes();
    g_clock.Clear();
    Testing::StopPendingTimers();
    for (auto& w : Window::OpenWindows()) w->Close();
    Testing::ProcessEvents();
    g_clock.Clear();
    Testing::StopPendingTimers();
    Application::Register(nullptr);
    Seams::Reset();
    std::error_code ec;
    fs::remove_all(g_tempDir, ec);
  }
};

}  // namespace

void StartApplication() {
  auto app = std::make_shared<class App>();
  SetUpApplication(*app);
  Application::Register(app);
  myFileTypes::Init();
}

String TempDir() { return g_tempDir; }
String Fixture(const String& name) { return String(VORLYN_FIXTURES) + "/" + name; }

String CopyFixture(const String& name, const String& dir, const String& newName) {
  fs::create_directories(dir);
  String target = dir + "/" + (newName.empty() ? name : newName);
  fs::copy_file(Fixture(name), target, fs::copy_options::overwrite_existing);
  return target;
}

void WriteFile(const String& path, const String& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

String ReadFile(const String& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool FileExists(const String& path) { return fs::exists(path); }

std::pair<unsigned, unsigned> UnprivilegedIds() {
  const passwd* pw = getpwnam("nobody");
  return pw ? std::make_pair(unsigned(pw->pw_uid), unsigned(pw->pw_gid)) : std::make_pair(65534u, 65534u);
}

int RunUnprivileged(const std::function<int()>& fn) {
  ::chmod(g_runDir.c_str(), 0755);
  ::chmod(g_tempDir.c_str(), 0755);
  if (geteuid() != 0) return fn();
  auto [uid, gid] = UnprivilegedIds();
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int code = 98;
    if (setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0) {
      try {
        code = fn();
      } catch (...) {
        code = 99;
      }
    }
    fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

FileSizeLimit::FileSizeLimit(unsigned long bytes) {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  savedSoft_ = limit.rlim_cur;
  savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ADD_FAILURE() << "cannot limit the file size: " << std::strerror(errno);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = savedSoft_;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, savedHandler_);
}

CommandOnPath::CommandOnPath(const String& name, const String& script) {
  const String dir = TempDir() + "/bin";
  std::filesystem::create_directories(dir);
  WriteFile(dir + "/" + name, "#!/bin/sh\n" + script);
  std::filesystem::permissions(dir + "/" + name, std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  oldPath_ = path ? path : "/usr/bin:/bin";
  ::setenv("PATH", (dir + ":" + oldPath_).c_str(), 1);
}

CommandOnPath::~CommandOnPath() { ::setenv("PATH", oldPath_.c_str(), 1); }

Recorded& Seen() { return g_seen; }
void AnswerSaveDialog(const String& path) { g_saveAnswers.assign(1, path); }
void AnswerMenu(const String& text) { g_menuAnswer = text; }
void AnswerDialog(const String& caption) { g_dialogAnswer = caption; }

void Clock::Schedule(int64 ms, std::function<void()> fn) {
  pending_.emplace(std::make_pair(now_ + ms, seq_++), std::move(fn));
}

int Clock::Advance(int64 ms) {
  int64 until = now_ + ms;
  int ran = 0;
  while (!pending_.empty() && pending_.begin()->first.first <= until) {
    auto it = pending_.begin();
    now_ = std::max(now_, it->first.first);
    auto fn = std::move(it->second);
    pending_.erase(it);
    fn();
    ++ran;
  }
  now_ = until;
  return ran;
}

std::vector<int64> Clock::Pending() const {
  std::vector<int64> out;
  for (auto& [key, fn] : pending_) out.push_back(key.first - now_);
  return out;
}

Clock& TheClock() { return g_clock; }

}  // namespace Support

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Support::g_runDir = Support::MakeRunDir();
  if (Support::g_runDir.empty()) return 1;
  Testing::InitApplication(argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new Support::PerTest);
  int result = RUN_ALL_TESTS();
  Platform::Shutdown();  // no network thread may outlive the program's static objects
  std::error_code ec;
  std::filesystem::remove_all(Support::g_runDir, ec);
  // Everything that ran was skipped: CTest reports the program as skipped (SKIP_RETURN_CODE).
  const auto& unit = *::testing::UnitTest::GetInstance();
  if (result == 0 && unit.skipped_test_count() > 0 && unit.successful_test_count() == 0 && unit.failed_test_count() == 0)
    result = 77;
  return result;
}
