// A small event: handlers bound at run time to a receiver and one of its methods.
// Raising an event with no handler does nothing and returns a default value.
#pragma once
#include <cstddef>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <vector>

template <class Signature>
class Event;

template <class R, class... Args>
class Event<R(Args...)> {
 public:
  // Binds receiver->method. The receiver must outlive the binding or remove it.
  template <class T, class M>
  void AddHandler(T* receiver, M method) {
    Binding b;
    b.receiver = receiver;
    b.methodType = &typeid(M);
    static_assert(sizeof(M) <= sizeof(b.methodBytes), "method pointer too large");
    std::memcpy(b.methodBytes, &method, sizeof(M));
    b.fn = [receiver, method](Args... args) -> R { return (receiver->*method)(std::forward<Args>(args)...); };
    bindings_.push_back(std::move(b));
  }

  // Binds a free function or lambda; such a binding can only be removed by RemoveAll.
  void AddHandler(std::function<R(Args...)> fn) {
    Binding b;
    b.fn = std::move(fn);
    bindings_.push_back(std::move(b));
  }

  // Removes the binding made with the same receiver and method.
  template <class T, class M>
  void RemoveHandler(T* receiver, M method) {
    for (auto it = bindings_.begin(); it != bindings_.end(); ++it) {
      if (it->receiver == receiver && it->methodType && *it->methodType == typeid(M) &&
          std::memcmp(it->methodBytes, &method, sizeof(M)) == 0) {
        bindings_.erase(it);
        return;
      }
    }
  }

  void RemoveAll() { bindings_.clear(); }
  bool HasHandler() const { return !bindings_.empty(); }

  // Calls every handler in binding order; a non-void event answers with the last handler's answer.
  R Raise(Args... args) {
    if constexpr (std::is_void_v<R>) {
      auto copy = bindings_;
      for (auto& b : copy) b.fn(args...);
    } else {
      R result{};
      auto copy = bindings_;
      for (auto& b : copy) result = b.fn(args...);
      return result;
    }
  }

 private:
  struct Binding {
    const void* receiver = nullptr;
    const std::type_info* methodType = nullptr;
    alignas(std::max_align_t) unsigned char methodBytes[32] = {};
    std::function<R(Args...)> fn;
  };
  std::vector<Binding> bindings_;
};
