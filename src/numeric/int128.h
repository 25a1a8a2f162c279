// 128-bit integers, u128 and i128, with the wrapping arithmetic of the
// compiler's unsigned __int128 and __int128: those themselves on targets
// that have them (the 64-bit ones), and on the others (32-bit x86 and ARM)
// Uint128 and Int128 below, two 64-bit halves. The portable pair is
// compiled everywhere, so that the tests hold it to the compiler's type.
// Int128 is two's complement over Uint128: + - * and << are the unsigned
// ones, >> is arithmetic, comparisons are signed.
#pragma once

#include <cstdint>
#include <type_traits>

namespace swirl {

class Uint128 {
 public:
  constexpr Uint128() = default;
  // From any integer as the compiler's type converts it: a negative one
  // modulo 2^128.
  template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  constexpr Uint128(T v)  // NOLINT: implicit, as between integers
      : hi_(v < 0 ? ~std::uint64_t{0} : 0), lo_(static_cast<std::uint64_t>(v)) {}
  constexpr Uint128(std::uint64_t hi, std::uint64_t lo) : hi_(hi), lo_(lo) {}
  // d in [0, 2^128), truncated.
  explicit Uint128(double d) {
    if (d >= 0x1p64) {
      hi_ = static_cast<std::uint64_t>(d * 0x1p-64);
      lo_ = static_cast<std::uint64_t>(d - static_cast<double>(hi_) * 0x1p64);
    } else {
      lo_ = static_cast<std::uint64_t>(d);
    }
  }

  constexpr std::uint64_t high() const { return hi_; }
  constexpr std::uint64_t low() const { return lo_; }
  constexpr explicit operator std::uint64_t() const { return lo_; }
  constexpr explicit operator bool() const { return (hi_ | lo_) != 0; }
  // Rounded twice (each half, then the sum); close, not correctly rounded.
  explicit operator double() const { return static_cast<double>(hi_) * 0x1p64 + static_cast<double>(lo_); }

  friend constexpr Uint128 operator+(Uint128 a, Uint128 b) {
    const std::uint64_t lo = a.lo_ + b.lo_;
    return {a.hi_ + b.hi_ + (lo < a.lo_ ? 1 : 0), lo};
  }
  friend constexpr Uint128 operator-(Uint128 a, Uint128 b) {
    return {a.hi_ - b.hi_ - (a.lo_ < b.lo_ ? 1 : 0), a.lo_ - b.lo_};
  }
  friend constexpr Uint128 operator-(Uint128 a) { return Uint128{} - a; }
  friend constexpr Uint128 operator*(Uint128 a, Uint128 b) {
    Uint128 p = wide_product(a.lo_, b.lo_);
    p.hi_ += a.hi_ * b.lo_ + a.lo_ * b.hi_;
    return p;
  }
  friend constexpr Uint128 operator/(Uint128 a, Uint128 b) { return divide(a, b, nullptr); }
  friend constexpr Uint128 operator%(Uint128 a, Uint128 b) {
    Uint128 r;
    divide(a, b, &r);
    return r;
  }
  friend constexpr Uint128 operator&(Uint128 a, Uint128 b) { return {a.hi_ & b.hi_, a.lo_ & b.lo_}; }
  friend constexpr Uint128 operator|(Uint128 a, Uint128 b) { return {a.hi_ | b.hi_, a.lo_ | b.lo_}; }
  friend constexpr Uint128 operator^(Uint128 a, Uint128 b) { return {a.hi_ ^ b.hi_, a.lo_ ^ b.lo_}; }
  friend constexpr Uint128 operator~(Uint128 a) { return {~a.hi_, ~a.lo_}; }
  // Shifts by 0 to 127 places.
  friend constexpr Uint128 operator<<(Uint128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return {a.lo_ << (n - 64), 0};
    return {a.hi_ << n | a.lo_ >> (64 - n), a.lo_ << n};
  }
  friend constexpr Uint128 operator>>(Uint128 a, int n) {
    if (n == 0) return a;
    if (n >= 64) return {0, a.hi_ >> (n - 64)};
    return {a.hi_ >> n, a.lo_ >> n | a.hi_ << (64 - n)};
  }
  friend constexpr bool operator==(Uint128 a, Uint128 b) { return a.hi_ == b.hi_ && a.lo_ == b.lo_; }
  friend constexpr bool operator!=(Uint128 a, Uint128 b) { return !(a == b); }
  friend constexpr bool operator<(Uint128 a, Uint128 b) { return a.hi_ != b.hi_ ? a.hi_ < b.hi_ : a.lo_ < b.lo_; }
  friend constexpr bool operator>(Uint128 a, Uint128 b) { return b < a; }
  friend constexpr bool operator<=(Uint128 a, Uint128 b) { return !(b < a); }
  friend constexpr bool operator>=(Uint128 a, Uint128 b) { return !(a < b); }

  constexpr Uint128& operator+=(Uint128 b) { return *this = *this + b; }
  constexpr Uint128& operator-=(Uint128 b) { return *this = *this - b; }
  constexpr Uint128& operator*=(Uint128 b) { return *this = *this * b; }
  constexpr Uint128& operator/=(Uint128 b) { return *this = *this / b; }
  constexpr Uint128& operator&=(Uint128 b) { return *this = *this & b; }
  constexpr Uint128& operator|=(Uint128 b) { return *this = *this | b; }
  constexpr Uint128& operator<<=(int n) { return *this = *this << n; }
  constexpr Uint128& operator>>=(int n) { return *this = *this >> n; }
  constexpr Uint128& operator++() { return *this += 1; }
  constexpr Uint128& operator--() { return *this -= 1; }

  // a b exactly, from four products of 32-bit halves.
  static constexpr Uint128 wide_product(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xFFFFFFFFu)};
  }

 private:
  // a / b, and a % b into *rest, bit by bit; b must not be 0.
  static constexpr Uint128 divide(Uint128 a, Uint128 b, Uint128* rest) {
    Uint128 q, r;
    for (int i = 127; i >= 0; --i) {
      r = r << 1 | ((a >> i).lo_ & 1);
      if (r >= b) {
        r -= b;
        q = q | Uint128{1} << i;
      }
    }
    if (rest != nullptr) *rest = r;
    return q;
  }

  std::uint64_t hi_ = 0;
  std::uint64_t lo_ = 0;
};

class Int128 {
 public:
  constexpr Int128() = default;
  template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  constexpr Int128(T v) : bits_(v) {}  // NOLINT: implicit, as between integers
  constexpr explicit Int128(Uint128 bits) : bits_(bits) {}
  constexpr explicit operator Uint128() const { return bits_; }
  constexpr explicit operator std::int64_t() const { return static_cast<std::int64_t>(bits_.low()); }

  friend constexpr Int128 operator+(Int128 a, Int128 b) { return Int128(a.bits_ + b.bits_); }
  friend constexpr Int128 operator-(Int128 a, Int128 b) { return Int128(a.bits_ - b.bits_); }
  friend constexpr Int128 operator-(Int128 a) { return Int128(-a.bits_); }
  friend constexpr Int128 operator*(Int128 a, Int128 b) { return Int128(a.bits_ * b.bits_); }
  friend constexpr Int128 operator<<(Int128 a, int n) { return Int128(a.bits_ << n); }
  // Arithmetic: toward minus infinity.
  friend constexpr Int128 operator>>(Int128 a, int n) {
    if (!a.negative()) return Int128(a.bits_ >> n);
    return Int128(~(~a.bits_ >> n));
  }
  friend constexpr bool operator==(Int128 a, Int128 b) { return a.bits_ == b.bits_; }
  friend constexpr bool operator!=(Int128 a, Int128 b) { return a.bits_ != b.bits_; }
  friend constexpr bool operator<(Int128 a, Int128 b) {
    return a.negative() != b.negative() ? a.negative() : a.bits_ < b.bits_;
  }
  friend constexpr bool operator>(Int128 a, Int128 b) { return b < a; }
  friend constexpr bool operator<=(Int128 a, Int128 b) { return !(b < a); }
  friend constexpr bool operator>=(Int128 a, Int128 b) { return !(a < b); }

 private:
  constexpr bool negative() const { return (bits_.high() >> 63) != 0; }

  Uint128 bits_;
};

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;
#else
using u128 = Uint128;
using i128 = Int128;
#endif

// a b exactly, as its high and low halves. Where the target multiplies 64
// by 64 bits into 128 (x86-64, aarch64, ppc64, riscv64, s390x) that is one
// product; elsewhere four of 32-bit halves, inline: on WebAssembly the
// compiler's 128-bit product is a call to a full 128 x 128-bit multiply.
inline void wide_product(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo) {
#if defined(__SIZEOF_INT128__) && UINTPTR_MAX > 0xFFFFFFFFu
  const u128 p = u128{a} * b;
  hi = static_cast<std::uint64_t>(p >> 64);
  lo = static_cast<std::uint64_t>(p);
#else
  const Uint128 p = Uint128::wide_product(a, b);
  hi = p.high();
  lo = p.low();
#endif
}

}  // namespace swirl
