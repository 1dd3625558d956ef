/*
 * Wraps a function in the exception guard and runs it once after a delay, through the seam when
 * one is set, else a Qt single-shot timer.
 */
#include "Timer.h"

#include <QCoreApplication>
#include <QTimer>

#include "Entry.h"
#include "Seams.h"

namespace Timer {

void CallLater(int64 ms, std::function<void()> fn) {
  auto call = Platform::Guarded(std::move(fn));
  if (auto& seam = Seams::Current().callLater) return seam(ms, call);
  // Clamped to between zero and one day, so the millisecond count fits in an int.
  int delay = static_cast<int>(std::clamp<int64>(ms, 0, 24LL * 3600 * 1000));
  QTimer::singleShot(delay, QCoreApplication::instance(), std::move(call));
}

}  // namespace Timer
