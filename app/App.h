// The application object: version data and the single-instance rule.
#pragma once
#include "platform/Application.h"
#include "platform/Mutex.h"

class App : public Application {
 public:
  void Event_Open() override;
  void Constructor() {}

 private:
  std::unique_ptr<Mutex> myMutex;
};

// The application object; nullptr before start-up registers it.
// The accessor shares its class's name on purpose (code reaches the instance as App()); GCC's -Wshadow
// calls that hiding the constructor, so that one diagnostic is off for this declaration only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
std::shared_ptr<class App> App();
#pragma GCC diagnostic pop

// The stage code this build was configured with.
int64 BuildStageCode();

// Gives a new application object its version data and menu bar (start-up does this once).
void SetUpApplication(class App& app);
