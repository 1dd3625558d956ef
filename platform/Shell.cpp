#include "Shell.h"

#include <QProcess>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "Application.h"
#include "Entry.h"
#include "Exceptions.h"
#include "QtSupport.h"

struct Shell::Impl {
  Shell* owner = nullptr;
  QProcess* process = nullptr;
  int dispatching = 0;  // >0 while one of the process's signals is being handled
  int64 lastExitCode = 0;
  bool counted = false;  // an asynchronous child in childrenRunning
};

namespace {

int64 childrenRunning = 0;  // main thread only

void Uncount(Shell::Impl& impl) {
  if (!impl.counted) return;
  impl.counted = false;
  --childrenRunning;
}

// Ends the child and everything it started (it leads its own process group), then waits for it.
void EndChild(QProcess* p) {
  if (p->state() == QProcess::NotRunning) return;
  qint64 pid = p->processId();
  if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
  p->kill();
  p->waitForFinished(5000);
}

int64 ExitCodeOf(const QProcess* p) {
  if (p->state() != QProcess::NotRunning) return 0;
  if (p->exitStatus() == QProcess::CrashExit) return -1;
  return p->exitCode();
}

// Raises one of the owner's events through the guard, unless the owner is gone. The impl stays
// alive while its handler runs, so releasing the Shell from inside a handler is safe.
void Dispatch(const std::weak_ptr<Shell::Impl>& weak, Event<void(Shell&)> Shell::*event) {
  auto impl = weak.lock();
  if (!impl || !impl->owner) return;
  DispatchDepth depth(impl->dispatching);
  Shell* shell = impl->owner;
  (shell->*event).Raise(*shell);
}

}  // namespace

Shell::Shell() : impl_(std::make_shared<Impl>()) { impl_->owner = this; }

Shell::~Shell() {
  impl_->owner = nullptr;
  Close();
}

void Shell::Execute(const String& commandLine) {
  Close();
  result_.clear();
  auto* p = new QProcess();
  p->setProgram("/bin/sh");
  p->setArguments({"-c", Q(commandLine)});
  p->setStandardErrorFile(QProcess::nullDevice());
  p->setReadChannel(QProcess::StandardOutput);
  const pid_t parent = ::getpid();
  const int64 maxFileBytes = MaxFileBytes;
  p->setChildProcessModifier([parent, maxFileBytes] {
    // Its own process group, so that ending the child also ends what the shell started.
    ::setpgid(0, 0);
    // The child dies with the program: the signal comes when the thread that started it ends,
    // which is the main thread. A program that died before the signal was set shows as a new parent.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    if (maxFileBytes >= 0) {
      // A write past the limit fails (the signal it would raise is ignored, so the child ends
      // with an error of its own rather than a core dump).
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{static_cast<rlim_t>(maxFileBytes), static_cast<rlim_t>(maxFileBytes)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
  });
  impl_->process = p;
  impl_->lastExitCode = 0;

  if (ExecuteMode == ExecuteModes::Asynchronous) {
    std::weak_ptr<Impl> weak = impl_;
    QObject::connect(p, &QProcess::readyReadStandardOutput, p,
                     Platform::Guarded([weak] { Dispatch(weak, &Shell::DataAvailable); }));
    QObject::connect(p, &QProcess::finished, p, Platform::Guarded([weak] {
                       if (auto impl = weak.lock()) Uncount(*impl);
                       Dispatch(weak, &Shell::Completed);
                     }));
    impl_->counted = true;
    ++childrenRunning;
  }
  p->start();
  if (!p->waitForStarted(10000)) {
    Close();
    throw RuntimeException("The shell could not be started");
  }
  if (ExecuteMode == ExecuteModes::Synchronous) {
    p->waitForFinished(-1);
    QByteArray out = p->readAllStandardOutput();
    result_.assign(out.constData(), static_cast<size_t>(out.size()));
  }
}

int64 Shell::ChildrenRunning() { return childrenRunning; }

int64 Shell::ExitCode() const { return impl_->process ? ExitCodeOf(impl_->process) : impl_->lastExitCode; }

bool Shell::IsRunning() const { return impl_->process && impl_->process->state() != QProcess::NotRunning; }

String Shell::ReadAll() {
  if (!impl_->process) return "";
  QByteArray out = impl_->process->readAllStandardOutput();
  return String(out.constData(), static_cast<size_t>(out.size()));
}

void Shell::Close() {
  QProcess* p = impl_->process;
  if (!p) return;
  impl_->process = nullptr;
  Uncount(*impl_);
  QObject::disconnect(p, nullptr, nullptr, nullptr);
  EndChild(p);
  impl_->lastExitCode = ExitCodeOf(p);
  // Inside one of this process's own signals it may not be deleted yet.
  if (impl_->dispatching > 0) {
    p->deleteLater();
  } else {
    delete p;
  }
}
