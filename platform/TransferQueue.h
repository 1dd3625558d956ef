// Transfers that leave the program (HTTP requests, curl children) take turns: a few run at once,
// the rest wait and start in the order they were queued as others end. None starts before the
// windows shown at start-up are on the screen, so the network's own set-up never delays them.
#pragma once
#include <functional>
#include <memory>

#include "Core.h"

namespace TransferQueue {

// How many transfers run at once. Each costs a connection, or a child process with its pipes: a
// few keep a banner set of hundreds of records far below the desktop's limit of open files, and
// still fetch its images side by side.
inline constexpr int kMaxRunning = 4;

struct Scheduler;

// A transfer's place in the queue, held by its owner. Releasing it ends the turn: one still
// waiting never starts, a running one frees its slot for the next.
class Turn {
 public:
  ~Turn();
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;

 private:
  friend struct Scheduler;
  Turn() = default;
  enum class Stage { Waiting, Running, Ended } stage_ = Stage::Waiting;
  std::function<void()> start_, stop_;
};

// Queues a transfer. start runs later on the main thread, through the event loop (never inside
// Queue) and under the exception guard, once a slot is free; stop ends it when the program quits
// while it runs. The owner releases the turn when the transfer has ended.
std::shared_ptr<Turn> Queue(std::function<void()> start, std::function<void()> stop);

// At quit: ends every running transfer through its stop, and drops those still waiting.
void EndAll();

// How many transfers run, and how many wait.
int Running();
int Waiting();

}  // namespace TransferQueue
