// One-shot deferred calls on the main event thread.
#pragma once
#include <functional>
#include <type_traits>
#include "Core.h"

namespace Timer {

void CallLater(int64 ms, std::function<void()> fn);

// Calls obj->method later, unless obj is gone by then. obj must be held by a shared_ptr.
template <class T, class Base>
void CallLater(int64 ms, T* obj, void (Base::*method)()) {
  std::weak_ptr<T> weak = std::static_pointer_cast<T>(obj->shared_from_this());
  CallLater(ms, [weak, method] {
    if (auto strong = weak.lock()) ((*strong).*method)();
  });
}

}  // namespace Timer
