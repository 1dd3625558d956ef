// The one way from a Qt callback (event override, signal, timer, network reply, child-process
// event) into program code. No exception may cross into Qt's event loop, and a callback that
// outlives its owner must not reach it.
#pragma once
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Platform {

// Reports an exception that no handler caught (stderr and a message box); the program goes on.
void ReportUnhandled(const std::exception& e);
void ReportUnknownException();

// Runs fn under the exception guard: what fn lets escape goes to the unhandled-exception handler.
// Answers fn's answer, or a value-initialised one (false, 0) when fn threw.
template <class F>
auto Enter(F&& fn) -> std::invoke_result_t<F&> {
  using R = std::invoke_result_t<F&>;
  try {
    return fn();
  } catch (const std::exception& e) {
    ReportUnhandled(e);
  } catch (...) {
    ReportUnknownException();
  }
  if constexpr (!std::is_void_v<R>) return R{};
}

inline void Guard(const std::function<void()>& fn) { Enter(fn); }

// A callback for Qt to keep: every call runs fn(args...) under the guard. fn may take fewer of a
// signal's arguments, as with a plain connection.
template <class F>
auto Guarded(F fn) {
  return [fn = std::move(fn)]<class... A>(A&&... args) mutable
    requires std::invocable<F&, A...>
  { Enter([&] { fn(std::forward<A>(args)...); }); };
}

// A callback bound to owner: once owner is released, a call does nothing; otherwise it runs
// fn(*owner, args...) under the guard, holding owner until fn returns.
template <class T, class F>
auto Bound(std::weak_ptr<T> owner, F fn) {
  return [owner = std::move(owner), fn = std::move(fn)]<class... A>(A&&... args) mutable
    requires std::invocable<F&, T&, A...>
  {
    auto strong = owner.lock();
    if (!strong) return;
    Enter([&] { fn(*strong, std::forward<A>(args)...); });
  };
}

}  // namespace Platform
