// The software back end of the 64-bit-significand arithmetic (ext64.h):
// SoftExt, each operation's exact result rounded to 64 bits, nearest even,
// with integer arithmetic on 64-bit words.
#pragma once

#include <cstdint>

#include "numeric/int128.h"

// The sum, the root and the quotient of two doubles, which the fast tiers
// take for every pixel or pair, and the stores (store, store_sum), are
// inlined into them where the build links with link-time optimization (the
// WebAssembly module): called, each would pass its 16-byte values through
// the module's stack in memory, and the compiler's own measure leaves them
// called. Only clang is asked: GCC warns that a function not declared
// inline might not be, and builds without it.
#if defined(__clang__)
#define SWIRL_INLINED __attribute__((always_inline))
#else
#define SWIRL_INLINED
#endif

namespace swirl {

// A 64-bit-significand number in software. Only what the mapping needs:
// +, *, / with the exponent range left open (the mapping's values stay far
// inside the x87 range, which is therefore never checked), the special
// values of IEEE arithmetic, and conversion to and from double.
class SoftExt {
 public:
  enum class Kind : std::uint8_t { zero, normal, inf, nan };

  constexpr SoftExt() = default;  // +0
  // Copied field by field. As one 16-byte block, as the compilers copy it
  // otherwise, the copy reads what was just written field by field, which
  // the processor cannot forward from the separate stores: it waits for
  // them to reach the cache, where the module keeps its values in memory.
  constexpr SoftExt(const SoftExt& o) : kind_(o.kind_), neg_(o.neg_), exp_(o.exp_), man_(o.man_) {}
  constexpr SoftExt& operator=(const SoftExt& o) {
    kind_ = o.kind_;
    neg_ = o.neg_;
    exp_ = o.exp_;
    man_ = o.man_;
    return *this;
  }
  explicit SoftExt(double d);
  // neg ? -man * 2^exp2 : man * 2^exp2, exactly; man must not be 0.
  static SoftExt make(bool neg, std::uint64_t man, int exp2);

  Kind kind() const { return kind_; }
  bool negative() const { return neg_; }
  std::uint64_t significand() const { return man_; }  // bit 63 set when normal
  int exponent() const { return exp_; }               // of the significand's last bit

  friend SoftExt operator+(const SoftExt& a, const SoftExt& b);
  friend SoftExt operator*(const SoftExt& a, const SoftExt& b);
  friend SoftExt operator/(const SoftExt& a, const SoftExt& b);
  friend SoftExt operator-(const SoftExt& a);
  // a + b of normal a and b, rounded to 64 bits, as its fields: its sign,
  // significand (bit 63 set) and exponent as significand() and exponent()
  // give them. false, with nothing set, for an exact zero sum (+0).
  friend bool add_normal(const SoftExt& a, const SoftExt& b, bool& neg, std::uint64_t& man, int& exponent);
  friend bool operator==(const SoftExt& a, const SoftExt& b);  // the same datum (NaNs alike)
  friend bool operator!=(const SoftExt& a, const SoftExt& b) { return !(a == b); }

 private:
  // neg ? -m * 2^e : m * 2^e for m = hi 2^64 + lo, rounded to 64 bits.
  static SoftExt round_pack(bool neg, std::uint64_t hi, std::uint64_t lo, int e);
  // a / b for normal a and b whose significands end in 11 zero bits (two
  // doubles), with the quotient's sign neg.
  static SoftExt short_quotient(bool neg, const SoftExt& a, const SoftExt& b);
  // a / b for the rest: special values, and significands of up to 64 bits.
  // Out of line, so that only the short quotient is inlined.
  [[gnu::noinline]] static SoftExt other_quotient(const SoftExt& a, const SoftExt& b);

  Kind kind_ = Kind::zero;
  bool neg_ = false;
  int exp_ = 0;
  std::uint64_t man_ = 0;
};

SoftExt ulps_away(const SoftExt& v, int k);
SoftExt soft_sqrt(double s);
bool is_finite(const SoftExt& v);

// A normal magnitude (significand with its leading bit set, and the
// exponent of its last bit, or any field that counts binades) moved by
// places units of its last bit, across binades as needed. Both back ends
// move their values by it.
void move_magnitude(std::uint64_t& man, int& exponent, int places);

}  // namespace swirl
