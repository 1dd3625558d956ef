/*
 * Gives the application object its build version data and menu bar, keeps a second copy from
 * running by holding a named mutex from open onward, and returns the registered instance through
 * App().
 */
#include "app/App.h"

#include "app/MainMenuBar.h"
#include "app/Version.h"

void App::Event_Open() {
  AutoQuit = true;
  // The mutex lives in a member, so it stays held for as long as this App object exists.
  myMutex = std::make_unique<Mutex>("Vorlyn2");
  if (!myMutex->TryEnter()) {
    // Another instance runs: leave quietly, without touching it.
    myMutex.reset();
    Quit(0);
  }
}

// dynamic_pointer_cast yields nullptr while the current application is not an App.
std::shared_ptr<class App> App() { return std::dynamic_pointer_cast<class App>(Application::Current()); }

void SetUpApplication(class App& app) {
  app.MajorVersion = BuildVersion::Major;
  app.MinorVersion = BuildVersion::Minor;
  app.BugVersion = BuildVersion::Bug;
  app.NonReleaseVersion = BuildVersion::NonRelease;
  app.StageCode = BuildStageCode();
  app.Version = BuildVersion::Text;
  app.ProductName = "Vorlyn 2";
  app.SetMenuBar(MainMenuBar());
}
