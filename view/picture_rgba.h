// A picture as the PNG reader keeps it (any colour type and bit depth), as
// 8-bit RGBA for resampling.
#pragma once

#include "decoded.h"
#include "picture.h"

namespace swirl::view {

// The picture's colours and transparency: palette entries looked up with
// their tRNS alpha, grey levels spread to 0-255, 16-bit samples by their
// high byte, and a tRNS grey level or colour transparent.
Decoded rgba_of(const Picture& picture);

}  // namespace swirl::view
