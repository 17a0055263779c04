#pragma once
// The one value-or-error form of the shell: a value, or the English text saying why there is none (the text a
// command answers with, or a log line gives). std::expected is not in our compiler's C++20.
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace ws {

// The error side, so that `return ws::fail("...")` converts to any Result.
struct Failure {
  std::string error;
};
inline Failure fail(std::string error) { return {std::move(error)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  // A value converts implicitly; anything text-like must say which side it is (ok or fail), so an error message
  // can never become a value (a string literal would otherwise convert to bool).
  template <class U = T,
            std::enable_if_t<std::is_convertible_v<U&&, T> && !std::is_convertible_v<U&&, std::string> &&
                                 !std::is_same_v<std::decay_t<U>, Failure> && !std::is_same_v<std::decay_t<U>, Result>,
                             int> = 0>
  Result(U&& value) : v_(std::in_place_index<0>, std::forward<U>(value)) {}
  Result(Failure failure) : v_(std::in_place_index<1>, std::move(failure.error)) {}

  static Result ok(T value) { return Result(std::in_place_index<0>, std::move(value)); }
  static Result fail(std::string error) { return Result(std::in_place_index<1>, std::move(error)); }

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  // The error text; empty when there is a value.
  const std::string& error() const {
    static const std::string none;
    return has_value() ? none : std::get<1>(v_);
  }

 private:
  template <std::size_t I, class A>
  Result(std::in_place_index_t<I> i, A&& a) : v_(i, std::forward<A>(a)) {}
  std::variant<T, std::string> v_;
};

}  // namespace ws
