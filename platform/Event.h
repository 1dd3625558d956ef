// A small event: handlers bound at run time to a receiver and one of its methods.
// Raising an event with no handler does nothing and returns a default value.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

template <class Signature>
class Event;

template <class R, class... Args>
class Event<R(Args...)> {
 public:
  // Binds receiver->method. A receiver held by a shared_ptr (windows, controls) is bound weakly:
  // once it is released the binding does nothing, and it is held while its handler runs. Any other
  // receiver must outlive the binding or remove it.
  template <class T, class M>
  void AddHandler(T* receiver, M method) {
    Binding b;
    b.receiver = receiver;
    b.methodType = &typeid(M);
    static_assert(sizeof(M) <= sizeof(b.methodBytes), "method pointer too large");
    std::memcpy(b.methodBytes, &method, sizeof(M));
    if constexpr (requires { receiver->weak_from_this(); }) {
      std::weak_ptr<const void> life = receiver->weak_from_this();
      if (!life.expired()) {
        b.life = std::move(life);
        b.weak = true;
      }
    }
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
  bool HasHandler() const {
    return std::any_of(bindings_.begin(), bindings_.end(), [](const Binding& b) { return b.Live(); });
  }

  // Calls every live handler in binding order; a non-void event answers with the last one's answer.
  R Raise(Args... args) {
    auto copy = bindings_;
    if constexpr (std::is_void_v<R>) {
      for (auto& b : copy) {
        std::shared_ptr<const void> keep;
        if (b.weak && !(keep = b.life.lock())) continue;
        b.fn(args...);
      }
    } else {
      R result{};
      for (auto& b : copy) {
        std::shared_ptr<const void> keep;
        if (b.weak && !(keep = b.life.lock())) continue;
        result = b.fn(args...);
      }
      return result;
    }
  }

 private:
  struct Binding {
    const void* receiver = nullptr;
    const std::type_info* methodType = nullptr;
    alignas(std::max_align_t) unsigned char methodBytes[32] = {};
    std::weak_ptr<const void> life;  // the receiver's, when it is bound weakly
    bool weak = false;
    std::function<R(Args...)> fn;
    bool Live() const { return !weak || !life.expired(); }
  };
  std::vector<Binding> bindings_;
};
