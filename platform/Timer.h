// One-shot deferred calls on the main event thread.
#pragma once
#include <functional>
#include <memory>
#include "Core.h"
#include "Entry.h"

namespace Timer {

// Calls fn later, under the exception guard.
void CallLater(int64 ms, std::function<void()> fn);

// Calls obj->method later, unless obj is released by then; obj must be held by a shared_ptr.
template <class T, class Base>
void CallLater(int64 ms, T* obj, void (Base::*method)()) {
  std::weak_ptr<T> weak = std::static_pointer_cast<T>(obj->shared_from_this());
  CallLater(ms, Platform::Bound(std::move(weak), [method](T& o) { (o.*method)(); }));
}

}  // namespace Timer
