#include "Timer.h"

#include <QCoreApplication>
#include <QTimer>

#include "Application.h"
#include "Seams.h"

namespace Timer {

void CallLater(int64 ms, std::function<void()> fn) {
  if (auto& seam = Seams::Current().callLater) return seam(ms, std::move(fn));
  int delay = static_cast<int>(std::clamp<int64>(ms, 0, 24LL * 3600 * 1000));
  QTimer::singleShot(delay, QCoreApplication::instance(), [fn = std::move(fn)] { Platform::Guard(fn); });
}

}  // namespace Timer
