// SPDX-License-Identifier: GPL-3.0-or-later
// Event values: an object plus one of its member functions.
//
// Callbacks are compared by identity (same object, same member function), so
// they are small values with equality rather than std::function, which can
// neither be compared nor tell what it holds.
#pragma once

#include <cstring>
#include <type_traits>
#include <utility>

// The base of every object that sends events ("Sender").
class TObject {
 public:
  virtual ~TObject() = default;
};

template <typename Signature>
class TDelegate;

template <typename Result, typename... Args>
class TDelegate<Result(Args...)> {
 public:
  TDelegate() = default;
  TDelegate(std::nullptr_t) {}

  template <typename Owner>
  TDelegate(Owner* object, Result (Owner::*method)(Args...))
      : FObject(object), FInvoke(object && method ? &InvokeMember<Owner, Result (Owner::*)(Args...)> : nullptr) {
    StoreMethod(method);
  }

  template <typename Owner>
  TDelegate(const Owner* object, Result (Owner::*method)(Args...) const)
      : FObject(const_cast<Owner*>(object)),
        FInvoke(object && method ? &InvokeMember<const Owner, Result (Owner::*)(Args...) const> : nullptr) {
    StoreMethod(method);
  }

  explicit operator bool() const noexcept { return FInvoke != nullptr; }

  Result operator()(Args... args) const { return FInvoke(FObject, FMethod, std::forward<Args>(args)...); }

  friend bool operator==(const TDelegate& left, const TDelegate& right) noexcept {
    if (!left.FInvoke || !right.FInvoke) return !left.FInvoke && !right.FInvoke;
    return left.FObject == right.FObject && left.FInvoke == right.FInvoke &&
           std::memcmp(left.FMethod, right.FMethod, sizeof(left.FMethod)) == 0;
  }
  friend bool operator==(const TDelegate& delegate, std::nullptr_t) noexcept { return !delegate.FInvoke; }

 private:
  // A member function pointer is two words in the Itanium C++ ABI, whatever the class.
  static constexpr std::size_t MethodStorageSize = 2 * sizeof(void*);
  using Invoker = Result (*)(void*, const unsigned char*, Args&&...);

  template <typename Method>
  void StoreMethod(Method method) noexcept {
    static_assert(sizeof(Method) <= MethodStorageSize, "member function pointer larger than expected");
    static_assert(std::is_trivially_copyable_v<Method>);
    if (FInvoke) std::memcpy(FMethod, &method, sizeof(Method));
  }

  template <typename Owner, typename Method>
  static Result InvokeMember(void* object, const unsigned char* storage, Args&&... args) {
    Method method;
    std::memcpy(&method, storage, sizeof(Method));
    return (static_cast<Owner*>(object)->*method)(std::forward<Args>(args)...);
  }

  void* FObject = nullptr;
  Invoker FInvoke = nullptr;
  alignas(void*) unsigned char FMethod[MethodStorageSize] = {};
};

// The plain event: only the sender.
using TNotifyEvent = TDelegate<void(TObject* Sender)>;
