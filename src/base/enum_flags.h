#pragma once

#include <type_traits>

namespace vm {

// Bit operators for an enum class whose values are flags. An enum opts in
// with `template <> inline constexpr bool kIsEnumFlags<E> = true;`.
template <class E>
inline constexpr bool kIsEnumFlags = false;

template <class E>
concept EnumFlags = std::is_enum_v<E> && kIsEnumFlags<E>;

template <EnumFlags E>
constexpr E operator|(E a, E b) {
    using U = std::underlying_type_t<E>;
    return static_cast<E>(static_cast<U>(a) | static_cast<U>(b));
}

template <EnumFlags E>
constexpr E operator&(E a, E b) {
    using U = std::underlying_type_t<E>;
    return static_cast<E>(static_cast<U>(a) & static_cast<U>(b));
}

template <EnumFlags E>
constexpr E operator~(E a) {
    using U = std::underlying_type_t<E>;
    return static_cast<E>(~static_cast<U>(a));
}

template <EnumFlags E>
constexpr E& operator|=(E& a, E b) {
    return a = a | b;
}

template <EnumFlags E>
constexpr E& operator&=(E& a, E b) {
    return a = a & b;
}

// True when any of the bits of `b` is set in `a`.
template <EnumFlags E>
constexpr bool HasAny(E a, E b) {
    return static_cast<std::underlying_type_t<E>>(a & b) != 0;
}

// The stored or passed-on number of the flags.
template <EnumFlags E>
constexpr std::underlying_type_t<E> Bits(E a) {
    return static_cast<std::underlying_type_t<E>>(a);
}

}  // namespace vm
