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

// The source coordinate a truncated value gives: its low 16 bits read as a
// signed number (bits is its two's complement).
constexpr std::int16_t low16(std::uint64_t bits) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits & 0xFFFFu));
}

// The entry for source column nx and row ny: the offset, or the off-screen
// marker when the source lies outside the picture.
constexpr std::uint16_t entry_of(int nx, int ny) {
  return nx < 0 || nx > kWidth - 1 || ny < 0 || ny > kHeight - 1 ? kOffscreen
                                                                  : static_cast<std::uint16_t>(nx + kWidth * ny);
}

// The twist divisor and the radial offset.
struct Params {
  double cang = 400.0;
  double crad = 1.5;
};

}  // namespace swirl
