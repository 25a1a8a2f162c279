// The files SWIRL.COM, the DOS program in dos/, reads beside its VORL.DAT:
// PICTURE.RAW, 64,000 palette indices (x + 320 y), and PICTURE.PAL, 256
// colours of three 6-bit VGA DAC values (red, green, blue).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture.h"
#include "table.h"

namespace swirl::view {

struct DosPicture {
  std::vector<std::uint8_t> indices;  // kEntries, x + 320 y
  std::array<std::uint8_t, 768> dac{};
  int colours = 0;              // palette entries used
  int colours_before = 0;       // where colours were reduced, how many there were; else 0
  const char* reduced_by = "";  // and what reduced them
};

// A 320 x 200 picture as a VGA shows it in 256 colours. An indexed picture
// keeps its indices and its palette (padded with black), so that a frame of
// the DOS program and swirlview's frame of the same picture are the same
// indices. Other pictures are indexed as for GIF output: their colours
// exactly where they are at most 256, else reduced. Each 8-bit component
// becomes the nearest of the DAC's 64 levels, (v * 63 + 127) / 255. On
// failure returns nullopt with error set.
std::optional<DosPicture> dos_picture(const Picture& picture, std::string& error);

// Writes PICTURE.RAW, PICTURE.PAL and the table as VORL.DAT into the
// directory dir, each through the safe replacement of files: all that
// SWIRL.COM needs. On failure returns the one line to report.
std::optional<std::string> write_dos_files(const DosPicture& picture, const Table& table, const std::string& dir);

}  // namespace swirl::view
