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
  const int code = app->Run([] { MainWindow(); });
  // The settings are saved and every transfer, child process and temporary file of ours has ended
  // with the run: the process ends now, without waiting on the name look-ups that may still run.
  Platform::EndProcess(code);
}
