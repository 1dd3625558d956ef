#include "TransferQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <vector>

#include "Entry.h"

namespace TransferQueue {

namespace {

// How long the first transfers wait at most for a window shown at start-up to reach the screen
// (a window that is never exposed, say on a display without a window manager that maps it).
constexpr int kWindowWaitMs = 2000;

// A shown window that is not on the screen yet.
bool WindowAwaitingScreen() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  const auto windows = QGuiApplication::topLevelWindows();
  return std::any_of(windows.begin(), windows.end(), [](QWindow* w) { return w->isVisible() && !w->isExposed(); });
}

// Watches for the first expose, on the application so that every window's counts, and gives up
// after a while.
class ExposeWatch : public QObject {
 public:
  ExposeWatch(std::function<void()> onExpose, std::function<void()> onGiveUp) : onExpose_(std::move(onExpose)) {
    giveUp_.setSingleShot(true);
    QObject::connect(&giveUp_, &QTimer::timeout, this, std::move(onGiveUp));
    giveUp_.start(kWindowWaitMs);
  }
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Expose) onExpose_();
    return false;
  }

 private:
  std::function<void()> onExpose_;
  QTimer giveUp_{this};
};

}  // namespace

struct Scheduler {
  std::deque<Turn*> waiting;
  std::vector<Turn*> running;
  QTimer* pump = nullptr;  // due at once while a pump is wanted
  // Opens once: the windows shown at start-up are on the screen (or the wait for them ran out).
  bool windowsOnScreen = false;
  bool gaveUpWaiting = false;
  ExposeWatch* watch = nullptr;

  // Never destroyed: a turn may be released while the program exits.
  static Scheduler& Get() {
    static Scheduler* s = new Scheduler();
    return *s;
  }

  static std::shared_ptr<Turn> Make(std::function<void()> start, std::function<void()> stop) {
    std::shared_ptr<Turn> turn(new Turn());
    turn->start_ = std::move(start);
    turn->stop_ = std::move(stop);
    Get().waiting.push_back(turn.get());
    Get().PostPump();
    return turn;
  }

  // One pump at a time waits in the event loop; it starts as many as there are free slots. It is
  // a timer of its own, not a call queued on the application, which a test's clean-up may drop.
  void PostPump() {
    if (!QCoreApplication::instance()) return;
    if (!pump) {
      pump = new QTimer();
      pump->setSingleShot(true);
      pump->setInterval(0);
      QObject::connect(pump, &QTimer::timeout, [] { Platform::Enter([] { Get().Pump(); }); });
    }
    if (!pump->isActive()) pump->start();
  }

  void Pump() {
    if (!WindowsOnScreen()) return;
    while (static_cast<int>(running.size()) < kMaxRunning && !waiting.empty()) {
      Turn* t = waiting.front();
      waiting.pop_front();
      t->stage_ = Turn::Stage::Running;
      running.push_back(t);
      auto start = std::move(t->start_);
      t->start_ = nullptr;
      Platform::Enter(start);  // may release t
    }
  }

  // The first transfers wait until the windows shown at start-up have been exposed (and so
  // painted): the network's set-up (the manager, TLS, proxy look-up) then never delays them.
  bool WindowsOnScreen() {
    if (windowsOnScreen) return true;
    if (!gaveUpWaiting && WindowAwaitingScreen()) {
      if (!watch) {
        watch = new ExposeWatch([this] { PostPump(); },
                                [this] {
                                  gaveUpWaiting = true;
                                  PostPump();
                                });
        QCoreApplication::instance()->installEventFilter(watch);
      }
      return false;
    }
    windowsOnScreen = true;
    if (watch) {
      watch->deleteLater();  // it may be inside its own filter
      QCoreApplication::instance()->removeEventFilter(watch);
      watch = nullptr;
    }
    return true;
  }

  void Release(Turn* t) {
    if (t->stage_ == Turn::Stage::Waiting) {
      waiting.erase(std::remove(waiting.begin(), waiting.end(), t), waiting.end());
    } else if (t->stage_ == Turn::Stage::Running) {
      running.erase(std::remove(running.begin(), running.end(), t), running.end());
      PostPump();
    }
    t->stage_ = Turn::Stage::Ended;
  }

  void EndAll() {
    for (Turn* t : waiting) t->stage_ = Turn::Stage::Ended;
    waiting.clear();
    // The stops are taken out first: one may release other turns.
    std::vector<std::function<void()>> stops;
    for (Turn* t : running) {
      t->stage_ = Turn::Stage::Ended;
      stops.push_back(std::move(t->stop_));
      t->stop_ = nullptr;
    }
    running.clear();
    for (auto& stop : stops)
      if (stop) Platform::Enter(stop);
  }
};

Turn::~Turn() { Scheduler::Get().Release(this); }

std::shared_ptr<Turn> Queue(std::function<void()> start, std::function<void()> stop) {
  return Scheduler::Make(std::move(start), std::move(stop));
}

void EndAll() { Scheduler::Get().EndAll(); }

int Running() { return static_cast<int>(Scheduler::Get().running.size()); }
int Waiting() { return static_cast<int>(Scheduler::Get().waiting.size()); }

}  // namespace TransferQueue
