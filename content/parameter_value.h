// One untyped slot of an event's Parameters: empty, an integer, a real, a text or a byte array.
// Eight bytes, four-byte aligned, so five slots sit between an event's byte fields and an event
// stays 64 bytes (a song holds thousands). The kind is in the low three bits; integers and reals
// are in the upper 32 bits; texts and byte arrays, which are rare, are owned heap boxes whose
// address fills the rest. Reals are kept in single precision: the only reals the reader stores
// are pitch bends, (n - 8192) / 8192 for a 14-bit n, which a float holds exactly. Copies are deep.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace com::Brindle::Synth::BinaryContent {

class ParameterValue {
    // Texts and byte arrays live in heap boxes; numbers live in the slot itself.
    template <typename T>
    static constexpr bool kBoxed = std::is_same_v<T, std::string> || std::is_same_v<T, std::vector<std::uint8_t>>;

public:
    ParameterValue() = default;
    ParameterValue(std::uint32_t value) : ParameterValue(Kind::UInt, value) {} // NOLINT: slots are assigned like plain values
    ParameterValue(double value) // NOLINT
        : ParameterValue(Kind::Real, std::bit_cast<std::uint32_t>(static_cast<float>(value))) {}
    ParameterValue(std::string value) { Adopt(Kind::Text, std::make_unique<Box<std::string>>(std::move(value))); } // NOLINT
    ParameterValue(std::vector<std::uint8_t> value) { // NOLINT
        Adopt(Kind::Bytes, std::make_unique<Box<std::vector<std::uint8_t>>>(std::move(value)));
    }

    ParameterValue(const ParameterValue& other) { CopyFrom(other); }
    ParameterValue& operator=(const ParameterValue& other) {
        if (this != &other) {
            ParameterValue copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    ParameterValue(ParameterValue&& other) noexcept : low_(other.low_), high_(other.high_) { other.low_ = other.high_ = 0; }
    ParameterValue& operator=(ParameterValue&& other) noexcept {
        if (this != &other) {
            Release();
            low_ = std::exchange(other.low_, 0);
            high_ = std::exchange(other.high_, 0);
        }
        return *this;
    }
    ~ParameterValue() { Release(); }

    bool IsEmpty() const { return kind() == Kind::Empty; }

    // T is one of std::uint32_t, double, std::string, std::vector<std::uint8_t>.
    template <typename T>
    bool Holds() const {
        return kind() == KindOf<T>();
    }
    // Numbers come by value, texts and byte arrays by reference into the slot.
    // Throws std::bad_variant_access when the slot holds another kind.
    template <typename T>
    std::conditional_t<kBoxed<T>, const T&, T> Get() const {
        if (!Holds<T>()) throw std::bad_variant_access();
        if constexpr (std::is_same_v<T, std::uint32_t>) {
            return high_;
        } else if constexpr (std::is_same_v<T, double>) {
            return static_cast<double>(std::bit_cast<float>(high_));
        } else {
            return static_cast<const Box<T>*>(Address())->value;
        }
    }

private:
    enum class Kind : std::uint32_t { Empty = 0, UInt = 1, Real = 2, Text = 3, Bytes = 4 };
    static constexpr std::uint32_t kKindMask = 7;

    // Eight-byte aligned on every target, so the low three bits of a box address are free.
    template <typename T>
    struct alignas(8) Box {
        explicit Box(T v) : value(std::move(v)) {}
        T value;
    };

    template <typename T>
    static constexpr Kind KindOf() {
        static_assert(std::is_same_v<T, std::uint32_t> || std::is_same_v<T, double> || kBoxed<T>,
                      "a slot holds std::uint32_t, double, std::string or std::vector<std::uint8_t>");
        if constexpr (std::is_same_v<T, std::uint32_t>) return Kind::UInt;
        if constexpr (std::is_same_v<T, double>) return Kind::Real;
        if constexpr (std::is_same_v<T, std::string>) return Kind::Text;
        return Kind::Bytes;
    }

    ParameterValue(Kind kind, std::uint32_t value) : low_(static_cast<std::uint32_t>(kind)), high_(value) {}

    Kind kind() const { return static_cast<Kind>(low_ & kKindMask); }
    void* Address() const {
        const std::uint64_t word = (std::uint64_t{high_} << 32) | (low_ & ~kKindMask);
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(word));
    }
    template <typename B>
    void Adopt(Kind kind, std::unique_ptr<B> box) {
        const auto word = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(box.release()));
        low_ = static_cast<std::uint32_t>(word) | static_cast<std::uint32_t>(kind);
        high_ = static_cast<std::uint32_t>(word >> 32);
    }
    void CopyFrom(const ParameterValue& other) {
        switch (other.kind()) {
            case Kind::Text: Adopt(Kind::Text, std::make_unique<Box<std::string>>(other.Get<std::string>())); break;
            case Kind::Bytes:
                Adopt(Kind::Bytes, std::make_unique<Box<std::vector<std::uint8_t>>>(other.Get<std::vector<std::uint8_t>>()));
                break;
            default:
                low_ = other.low_;
                high_ = other.high_;
                break;
        }
    }
    template <typename T>
    void Free() {
        std::unique_ptr<Box<T>> owner(static_cast<Box<T>*>(Address()));
    }
    void Release() {
        if (kind() >= Kind::Text) { // the boxed kinds, tested once: every slot of a song passes here
            if (kind() == Kind::Text) {
                Free<std::string>();
            } else {
                Free<std::vector<std::uint8_t>>();
            }
        }
        low_ = high_ = 0;
    }

    std::uint32_t low_ = 0; // kind, and for boxes the low half of the box address
    std::uint32_t high_ = 0; // the number, or the high half of the box address
};

static_assert(sizeof(ParameterValue) == 8 && alignof(ParameterValue) == 4);

} // namespace com::Brindle::Synth::BinaryContent
