// The swirl mapping: for one destination pixel of the 320 x 200 picture, the
// offset of the source pixel the swirl takes it from, or the off-screen marker.
// Arithmetic that the parameters drive out of range is reported as a Fault
// instead of an entry.
#pragma once

#include <cstdint>

namespace swirl {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kPlanes = 4;
constexpr int kPlaneColumns = kWidth / kPlanes;  // 80
constexpr int kEntries = kWidth * kHeight;       // 64000
constexpr std::uint16_t kOffscreen = 64000;      // one past the last offset

// The ways the arithmetic can fail; each ends the run with its name.
enum class Fault { none, domain, divide_by_zero, overflow };

// "Domain", "Divide by 0" or "Overflow" (empty for none).
const char* fault_name(Fault fault);

// The twist divisor and the radial offset.
struct Params {
  double cang = 400.0;
  double crad = 1.5;
};

struct Result {
  Fault fault;
  std::uint16_t noff;  // valid only when fault is none
};

// The exact mapping. It carries the last computed angle from one pixel to the
// next, because the centre pixel has no angle of its own and uses the one
// before it; call it for every pixel in table order.
class Mapping {
 public:
  explicit Mapping(const Params& params) : cang_(params.cang), crad_(params.crad) {}

  Result operator()(std::uint16_t x, std::uint16_t y);

 private:
  double cang_;
  double crad_;
  double ang_ = 0.0;
};

}  // namespace swirl
