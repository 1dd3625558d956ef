#include "Application.h"

#include <QApplication>
#include <unistd.h>

#include <cstdio>

#include "Dialogs.h"
#include "Exceptions.h"
#include "PictureFile.h"
#include "Seams.h"
#include "TransferQueue.h"
#include "URLConnection.h"
#include "Window.h"

namespace {
std::shared_ptr<Application>& Registered() {
  static std::shared_ptr<Application> app;
  return app;
}
bool g_quitting = false;

// Once the event loop is over: every running request ends (its child process and temporary file
// with it), and what the closed windows left in the event queue runs, so that the last reference
// to a window, held by a call queued at its close, goes and the window with all it owns is
// released now rather than never.
void EndOfRun() {
  TransferQueue::EndAll();
  QCoreApplication::sendPostedEvents();
  URLConnection::StopNetwork();
}
}  // namespace

Application::Application() = default;
Application::~Application() = default;

void Application::Register(std::shared_ptr<Application> app) { Registered() = std::move(app); }
std::shared_ptr<Application> Application::Current() { return Registered(); }

void Application::Quit(int exitCode) {
  quitRequested_ = true;
  exitCode_ = exitCode;
  if (g_quitting) return;
  g_quitting = true;
  for (auto& w : Window::OpenWindows()) w->Close();
  g_quitting = false;
  QCoreApplication::exit(exitCode);
}

int Application::Run(const std::function<void()>& lateStartup) {
  struct AtEnd {
    ~AtEnd() { EndOfRun(); }
  } atEnd;
  try {
    Event_Open();
    if (quitRequested_) return exitCode_;
    lateStartup();
  } catch (const std::exception& e) {
    Platform::ReportUnhandled(e);
    return 1;
  }
  if (quitRequested_) return exitCode_;
  int code = QApplication::exec();
  return quitRequested_ ? exitCode_ : code;
}

namespace Platform {

void Init(int& argc, char** argv) {
  QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
  PictureFile::LimitDecoders();
}

void Shutdown() {
  TransferQueue::EndAll();
  URLConnection::StopNetwork();
}

void EndProcess(int exitCode) {
  std::fflush(nullptr);
  ::_exit(exitCode);
}

void ReportUnknownException() { ReportUnhandled(RuntimeException("unknown exception")); }

void ReportUnhandled(const std::exception& e) {
  if (auto& seam = Seams::Current().unhandledException) {
    seam(e);
    return;
  }
  std::fprintf(stderr, "vorlyn2: unexpected error: %s\n", e.what());
  try {
    MessageBox(String("An unexpected error occurred:\n") + e.what());
  } catch (...) {
  }
}

}  // namespace Platform
