// The kept sin and cos of the last angle (sin_cos_cascade.h).
#include "swirl/sin_cos_cascade.h"

#include "swirl/quick_coordinate.h"

namespace swirl {

// A new angle drops both values; compared bit for bit, as sin -0 is -0.
void SinCosCache::keep(double ang) {
  if (valid_ && std::memcmp(&ang_, &ang, sizeof ang) == 0) return;
  quick_ = QuickSinCos(ang);
  ang_ = ang;
  valid_ = true;
  fixed_ready_ = false;
}

bool SinCosCache::quick_entry(double ang, double rad, std::uint16_t& entry) {
  keep(ang);
  return swirl::quick_entry(quick_, rad, entry);
}

const SinCos64& SinCosCache::fixed(double ang) {
  keep(ang);
  if (!fixed_ready_) {
    fixed_ = SinCos64(ang);
    fixed_ready_ = true;
  }
  return fixed_;
}

}  // namespace swirl
