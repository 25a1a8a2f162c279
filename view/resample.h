// Bringing a decoded picture of any size to the screen's 320 x 200: fitted
// inside it with a border of the background colour, filling it with the
// overflow cut off, or stretched to it; resampled in linear light.
#pragma once

#include <vector>

#include "decoded.h"
#include "picture.h"

namespace swirl::view {

enum class Resize { fit, fill, stretch };

// What resampling gives: width x height colours, rows top to bottom, and
// whether any of them is border (so the background is among them).
struct Resampled {
  std::vector<Rgb> rgb;
  bool border = false;
};

// picture at width x height: over background where it is transparent, and
// background in the border that fitting leaves. A reduction averages the
// source pixels each screen pixel covers; an enlargement interpolates with
// the Catmull-Rom cubic. Both work on linear light, as the eye adds light:
// averaged as stored (sRGB-encoded), fine detail of black and white would
// darken to a grey of 22% light where it is half.
Resampled resample(const Decoded& picture, int width, int height, Resize how, Rgb background);

}  // namespace swirl::view
