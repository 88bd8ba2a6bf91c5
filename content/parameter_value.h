// One untyped slot of an event's Parameters: empty, an integer, a real, a text or a byte array.
// Kept to 16 bytes (texts and byte arrays, which are rare, live on the heap) because a song
// holds thousands of events with five slots each. Copies are deep.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <string>
#include <variant>
#include <vector>

namespace com::Brindle::Synth::BinaryContent {

class ParameterValue {
 public:
  ParameterValue() = default;
  ParameterValue(std::uint32_t value) : value_(value) {}  // NOLINT: slots are assigned like plain values
  ParameterValue(double value) : value_(value) {}         // NOLINT
  ParameterValue(std::string value) : value_(std::make_unique<std::string>(std::move(value))) {}  // NOLINT
  ParameterValue(std::vector<std::uint8_t> value)                                                   // NOLINT
      : value_(std::make_unique<std::vector<std::uint8_t>>(std::move(value))) {}

  ParameterValue(const ParameterValue& other) : value_(Clone(other.value_)) {}
  ParameterValue& operator=(const ParameterValue& other) {
    if (this != &other) value_ = Clone(other.value_);
    return *this;
  }
  ParameterValue(ParameterValue&&) noexcept = default;
  ParameterValue& operator=(ParameterValue&&) noexcept = default;

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }

  // T is one of std::uint32_t, double, std::string, std::vector<std::uint8_t>.
  template <typename T>
  bool Holds() const {
    return std::holds_alternative<Stored<T>>(value_);
  }
  // Throws std::bad_variant_access when the slot holds another kind.
  template <typename T>
  const T& Get() const {
    if constexpr (std::is_same_v<Stored<T>, T>) {
      return std::get<T>(value_);
    } else {
      return *std::get<Stored<T>>(value_);
    }
  }

 private:
  template <typename T>
  using Stored = std::conditional_t<std::is_same_v<T, std::string> || std::is_same_v<T, std::vector<std::uint8_t>>,
                                    std::unique_ptr<T>, T>;
  using Value = std::variant<std::monostate, std::uint32_t, double, std::unique_ptr<std::string>,
                             std::unique_ptr<std::vector<std::uint8_t>>>;

  static Value Clone(const Value& v) {
    return std::visit(
        [](const auto& x) -> Value {
          using X = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<X, std::unique_ptr<std::string>> ||
                        std::is_same_v<X, std::unique_ptr<std::vector<std::uint8_t>>>) {
            return std::make_unique<typename X::element_type>(*x);
          } else {
            return x;
          }
        },
        v);
  }

  Value value_;
};

}  // namespace com::Brindle::Synth::BinaryContent
