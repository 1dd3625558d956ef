// Start-up: run time, file types, the application object with its menu bar, then the main window
// and the event loop.
#include "app/App.h"
#include "app/FileTypes.h"
#include "mainwindow/MainWindow.h"

int main(int argc, char** argv) {
  Platform::Init(argc, argv);
  myFileTypes::Init();
  auto app = std::make_shared<class App>();
  app->Constructor();
  SetUpApplication(*app);
  Application::Register(app);
  return app->Run([] { MainWindow(); });
}
