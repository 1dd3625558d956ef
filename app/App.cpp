#include "app/App.h"

#include "app/MainMenuBar.h"

void App::Event_Open() {
  AutoQuit = true;
  myMutex = std::make_unique<Mutex>("Vorlyn2");
  if (!myMutex->TryEnter()) {
    // Another instance runs: leave quietly, without touching it.
    myMutex.reset();
    Quit(0);
  }
}

std::shared_ptr<class App> App() { return std::dynamic_pointer_cast<class App>(Application::Current()); }

void SetUpApplication(class App& app) {
  app.MajorVersion = 2;
  app.MinorVersion = 0;
  app.BugVersion = 1;
  app.NonReleaseVersion = 8;
  app.StageCode = BuildStageCode();
  app.Version = "2.0.1.8";
  app.ProductName = "Vorlyn 2";
  app.SetMenuBar(MainMenuBar());
}
