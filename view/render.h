// What the viewer draws: a table applied to a picture, the colour for
// off-screen sources, the built-in test card, and the enlarged view.
#pragma once

#include <cstdint>
#include <vector>

#include "picture.h"
#include "table.h"

namespace swirl::view {

// The bytes of one pixel of colour c in the picture's format. An indexed
// picture uses an exact palette match, else a new palette entry if the bit
// depth leaves room, else the nearest entry; grey pictures take the luminance.
std::vector<std::uint8_t> background_pixel(Picture& picture, Rgb c);

// The table applied once: each destination pixel takes the source pixel at
// its entry, or background where the entry is the off-screen marker.
Picture apply_table(const Table& table, const Picture& source, const std::vector<std::uint8_t>& background);

// The same, into out, which has the source's format and size already: no
// allocation, for a loop that applies the table every frame.
void apply_table_into(const Table& table, const Picture& source, const std::vector<std::uint8_t>& background,
                      Picture& out);

// The picture as it looks on a screen, one 0xRRGGBB value per pixel, rows
// top to bottom: palette indices looked up, grey levels spread to 0-255,
// 16-bit samples taken by their high byte, alpha not shown.
void to_rgb(const Picture& picture, std::vector<std::uint32_t>& rgb);

// The test card: an indexed 320 x 200 picture with a grid, rings about the
// centre and an upright F in the upper left, so that a flip, a transpose or
// an off-by-one centre shows at a glance.
Picture test_card();

// result enlarged by a whole factor with nearest-neighbour pixels, with
// source (in the same format) to its left when side_by_side.
Picture compose_view(const Picture& source, const Picture& result, int scale, bool side_by_side);

}  // namespace swirl::view
