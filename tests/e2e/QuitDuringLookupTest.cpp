// Quitting while the backend's name is still being looked up. The system's look-up cannot be
// broken off and may last the resolver's whole time-out; here it never answers. The program still
// ends as soon as its window has closed, with its settings saved, nothing of it left running and
// the single-instance lock free, so that the next start gets its window.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "RealProgram.h"
#include "XDisplay.h"
#include "platform/JSONItem.h"
#include "support/Processes.h"
#include "support/Support.h"

using namespace RealProgram;

TEST(QuitDuringLookup, TheProgramEndsAtOnceWithItsSettingsSavedAndTheLockFree) {
  // What the program leaves running comes to this process once the program has ended.
  ASSERT_EQ(0, ::prctl(PR_SET_CHILD_SUBREAPER, 1));
  XServer xserver;
  if (xserver.Missing()) CANNOT_RUN("Xvfb is not installed (scripts/deps.sh installs it); the quit is tried on a real window");
  ASSERT_FALSE(xserver.Display().empty()) << "Xvfb did not start";
  XDisplay x(xserver.Display());
  ASSERT_TRUE(x.Connected()) << "cannot open " << xserver.Display();

  const String home = Support::TempDir() + "/home", lookups = Support::TempDir() + "/lookups";
  const String settingsFile = home + "/.local/share/Vorlyn 2/Settings.json";
  Support::WriteFile(settingsFile, R"json({"Banners": {"date": 2, "ads": []}, "TagFormat": "title - artist",
                                       "AddIndexNumbers": false, "WordFilters": ["(live)"], "SongFilters": ["intro"]})json");
  std::vector<String> env = ProgramEnvironment(home, xserver.Display());
  env.push_back("LD_PRELOAD=" NEVER_RESOLVE_LIBRARY);
  env.push_back("NEVER_RESOLVE_LOG=" + lookups);
  // AddressSanitizer wants its run time first among the loaded libraries; a preloaded one comes
  // before it.
  auto asan = std::find_if(env.begin(), env.end(), [](const String& e) { return e.rfind("ASAN_OPTIONS=", 0) == 0; });
  if (asan == env.end()) env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  else *asan += ":verify_asan_link_order=0";

  // The second start is the next one after a quit: it must get its window.
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    ::unlink(lookups.c_str());
    Child program({VORLYN_DEV_EXECUTABLE}, env);
    unsigned long w = 0;
    ASSERT_TRUE(WaitFor([&] { return (w = x.FindWindow(program.Pid(), 600)) != 0; }, 60000)) << "no main window";
    ASSERT_TRUE(WaitFor([&] { return Support::ReadFile(lookups).find("localhost\n") != String::npos; }, 60000))
        << "the backend's name was never looked up";

    // Closed as a window manager closes it, while the look-up hangs.
    const auto asked = Clock::now();
    x.Close(w);
    const bool ended = program.Wait(kQuitBoundMs);
    const auto stayedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
    ASSERT_TRUE(ended) << "the program still runs " << stayedMs << " ms after its window was closed";
    EXPECT_TRUE(WIFEXITED(program.Status()) && WEXITSTATUS(program.Status()) == 0)
        << "status " << program.Status() << " after " << stayedMs << " ms";

    EXPECT_FALSE(Support::LockHeld(home + "/tmp")) << "the single-instance lock outlives the program";
    EXPECT_EQ(std::vector<int>{}, LeftRunning(xserver)) << "processes the program started are left running";
    auto saved = JSONItem::Parse(Support::ReadFile(settingsFile));
    EXPECT_EQ(R"({"date":2,"ads":[]})", saved->Child("Banners")->ToString());
    EXPECT_EQ(Variant("title - artist"), saved->Value("TagFormat"));
    EXPECT_EQ(Variant(false), saved->Value("AddIndexNumbers"));
    EXPECT_EQ(Variant(true), saved->Value("UseFilters"));
    EXPECT_EQ(R"json(["(live)"])json", saved->Child("WordFilters")->ToString());
    EXPECT_EQ(R"(["intro"])", saved->Child("SongFilters")->ToString());
  }
}
