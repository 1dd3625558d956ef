// Qt callbacks into program code: a handler's exception stays out of the event loop at every kind
// of entry, and a callback that outlives its receiver does nothing.
#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "platform/Listbox.h"
#include "platform/MenuBar.h"
#include "platform/Seams.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "platform/testing/Testing.h"
#include "support/Support.h"

namespace {

// Runs the event loop until done() holds, for at most five seconds (real timers under load).
void WaitUntil(const std::function<bool()>& done) {
  for (int waited = 0; !done() && waited < 5000; waited += 5) Testing::ProcessEvents(5);
}

// Counts its calls; throws while failing is on.
struct Probe {
  int calls = 0;
  bool failing = false;
  void Hit() {
    ++calls;
    if (failing) throw IOException("handler failed");
  }
};

class ProbeWindow : public Window {
 public:
  Probe* paint = nullptr;
  Probe* close = nullptr;
  void Event_Paint(Graphics&, const std::vector<Rect>&) override {
    if (paint) paint->Hit();
  }
  void Event_Close() override {
    if (close) close->Hit();
  }
};

class EntryTest : public ::testing::Test {
 public:
  void SetUp() override {
    Seams::Current().unhandledException = [this](const std::exception& e) { reported.push_back(e.what()); };
    window = std::make_shared<ProbeWindow>();
    window->SetWidth(200);
    window->SetHeight(200);
    canvas = window->NewControl<Canvas>("C");
    canvas->SetBounds(0, 0, 50, 50);
    list = window->NewControl<Listbox>("L");
    list->SetBounds(60, 0, 100, 100);
    list->AcceptFileDrop(FileType{});
    auto bar = std::make_shared<MenuBar>();
    auto file = std::make_shared<MenuItem>("File");
    file->Name = "FileMenu";
    auto item = std::make_shared<MenuItem>("Go");
    item->Name = "FileGo";
    file->AddMenu(item);
    bar->AddMenu(file);
    window->SetMenuBar(bar);
    Window::_Construct(window, "ProbeWindow");
    window->Show();
    file_ = Support::TempDir() + "/a.mp3";
    Support::WriteFile(file_, "x");
  }
  // The window's handlers point into this fixture: close it while the fixture still lives.
  void TearDown() override {
    probe.failing = false;
    window->Close();
  }

  Probe probe;
  std::vector<String> reported;
  std::shared_ptr<ProbeWindow> window;
  std::shared_ptr<Canvas> canvas;
  std::shared_ptr<Listbox> list;
  String file_;
};

struct EntryCase {
  const char* name;
  std::function<void(EntryTest&, Probe&)> bind;
  std::function<void(EntryTest&)> trigger;
};

TEST_F(EntryTest, AHandlerThatThrowsIsReportedAndTheProgramGoesOn) {
  const std::vector<EntryCase> cases = {
      {"canvas paint", [](EntryTest& t, Probe& p) { t.canvas->Paint.AddHandler([&p](Canvas&, Graphics&, const std::vector<Rect>&) { p.Hit(); }); },
       [](EntryTest& t) { Testing::Render(*t.canvas); }},
      {"canvas press", [](EntryTest& t, Probe& p) { t.canvas->MouseDown.AddHandler([&p](Canvas&, int64, int64) { return p.Hit(), true; }); },
       [](EntryTest& t) { Testing::Click(*t.canvas, 5, 5); }},
      {"canvas enter", [](EntryTest& t, Probe& p) { t.canvas->MouseEnter.AddHandler([&p](Canvas&) { p.Hit(); }); },
       [](EntryTest& t) { Testing::MouseEnter(*t.canvas); }},
      {"window paint", [](EntryTest& t, Probe& p) { t.window->paint = &p; },
       [](EntryTest& t) { Testing::Render(*t.window); }},
      {"list key", [](EntryTest& t, Probe& p) { t.list->KeyDown.AddHandler([&p](Listbox&, const String&) { return p.Hit(), false; }); },
       [](EntryTest& t) { Testing::PressKey(*t.list, "x"); }},
      {"list drop", [](EntryTest& t, Probe& p) { t.list->DropObject.AddHandler([&p](Listbox&, DragItem&, int64) { p.Hit(); }); },
       [](EntryTest& t) { Testing::DropFiles(*t.list, {t.file_}); }},
      {"menu item", [](EntryTest& t, Probe& p) { t.window->_AddMenuHandler("FileGo", [&p] { return p.Hit(), true; }); },
       [](EntryTest& t) { Testing::ChooseMenuItem(*t.window, "FileGo"); }},
      {"timer", [](EntryTest&, Probe&) { Seams::Current().callLater = nullptr; },
       [](EntryTest& t) {
         const int before = t.probe.calls;
         Timer::CallLater(1, [&t] { t.probe.Hit(); });
         WaitUntil([&] { return t.probe.calls > before; });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    probe = Probe{};
    reported.clear();
    c.bind(*this, probe);
    probe.failing = true;
    c.trigger(*this);
    ASSERT_GE(probe.calls, 1);
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported[0], "handler failed");
    // The same entry still works afterwards.
    probe.failing = false;
    const int before = probe.calls;
    c.trigger(*this);
    EXPECT_GT(probe.calls, before);
  }
}

TEST_F(EntryTest, ACloseHandlerThatThrowsStillClosesTheWindow) {
  window->close = &probe;
  probe.failing = true;
  Testing::CloseByUser(*window);
  EXPECT_EQ(probe.calls, 1);
  EXPECT_EQ((std::vector<String>{"handler failed"}), reported);
  EXPECT_FALSE(window->IsOpen());
}

// A receiver held by a shared_ptr, as windows and controls are.
struct Receiver : std::enable_shared_from_this<Receiver> {
  explicit Receiver(int& hits) : hits_(hits) {}
  void Tick() { ++hits_; }
  void Take(int n) { hits_ += n; }
  std::vector<int> payload = std::vector<int>(64, 1);  // touched after a handler lets go of its holder
  std::shared_ptr<Receiver>* holder = nullptr;
  void LetGo(int) {
    holder->reset();
    hits_ += payload.back();
  }

 private:
  int& hits_;
};

TEST(LateCallbacks, ATimerOrEventAfterItsReceiverIsReleasedDoesNothing) {
  Seams::Current().callLater = nullptr;  // real timers
  int releasedHits = 0, keptHits = 0;
  auto released = std::make_shared<Receiver>(releasedHits);
  auto kept = std::make_shared<Receiver>(keptHits);
  Timer::CallLater(5, released.get(), &Receiver::Tick);
  Timer::CallLater(5, kept.get(), &Receiver::Tick);
  Event<void(int)> event;
  event.AddHandler(released.get(), &Receiver::Take);
  event.AddHandler(kept.get(), &Receiver::Take);

  released.reset();
  // The released receiver's timer was started first, so it is due no later than the kept one's.
  WaitUntil([&] { return keptHits > 0; });
  event.Raise(10);

  EXPECT_EQ(releasedHits, 0);
  EXPECT_EQ(keptHits, 11);
  kept.reset();
  EXPECT_FALSE(event.HasHandler());
}

TEST(LateCallbacks, AReceiverStaysAliveUntilItsOwnHandlerReturns) {
  int hits = 0;
  auto r = std::make_shared<Receiver>(hits);
  r->holder = &r;
  Event<void(int)> event;
  event.AddHandler(r.get(), &Receiver::LetGo);
  event.Raise(0);  // ASan would catch the payload read after the release
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(r, nullptr);
  event.Raise(0);
  EXPECT_EQ(hits, 1);
}

}  // namespace
