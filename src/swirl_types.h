// The shared vocabulary of the table: the picture's geometry, the two
// parameters, and the arithmetic faults that end a run.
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

}  // namespace swirl
