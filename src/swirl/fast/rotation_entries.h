// The rotation tier's kernel: the entries of the four pixels
// (ox, oy) = (+-ax, +-ay) of each pair of distances in a quadrant row,
// decided from the rotation-and-scale coefficients of rotation.cc, with a flag
// for each entry that the error bound decides.
#pragma once

#include <cstdint>

#include "swirl/fast/cpu_features.h"
#include "swirl/geometry.h"

namespace swirl {

// The 161 distances ax = 0 to 160 of a quadrant row sit in lanes in the
// order of the file's planes: 0, 4, ..., 160, then 1, 5, ..., 157, then
// 2, ..., 158, then 3, ..., 159. Plane j's row is then a run of lanes for
// the columns right of the centre (group j, ascending) and one for those
// left of it (group (4 - j) mod 4, descending), copied as blocks.
constexpr int kLanes = 161;
constexpr int kGroupStart[kPlanes] = {0, 41, 81, 121};

constexpr int lane_distance(int lane) {
  int group = kPlanes - 1;
  while (lane < kGroupStart[group]) --group;
  return group + kPlanes * (lane - kGroupStart[group]);
}

// Each lane's distance ax, as a double.
struct LaneDistances {
  double value[kLanes];
  constexpr LaneDistances() : value() {
    for (int i = 0; i < kLanes; ++i) value[i] = lane_distance(i);
  }
};
inline constexpr LaneDistances kLaneDistances;
inline constexpr const double (&kDistance)[kLanes] = kLaneDistances.value;

// For the lanes of one quadrant row: the rotation-and-scale coefficients a
// and b, whose products u = ax a, v = ay b, w = ay a and z = ax b the
// kernel forms, and h = 1/2 - e for an error bound e that holds for each
// of them (rotation.cc).
struct RingRow {
  double a[kLanes];
  double b[kLanes];
  double ay;
  double h;
};

// Entries in lanes 0 (+ax, +ay), 1 (+ax, -ay), 2 (-ax, +ay), 3 (-ax, -ay);
// bit i of decided[lane] is set when lane i is decided.
struct RowEntries {
  std::uint16_t entry[4][kLanes];
  int decided[kLanes];
  std::int32_t floor[4][kLanes];  // the kernel's scratch
};

// Fills out from ring (rotation_entries.cc) with the given copy of the
// kernel, which the processor must support.
void row_entries(const RingRow& ring, RowEntries& out, Vectors vectors);

}  // namespace swirl
