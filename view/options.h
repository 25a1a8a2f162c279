// The options swirlview and swirlplay share (the picture, its background,
// resizing and dithering, the swirl's parameters, the scale) and the one
// reader of option values, each mistake told in one line in the form
// getopt_long users know: "--scale 20 is out of range; want 1 to 16".
#pragma once

#include <getopt.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "picture_file.h"
#include "table.h"

namespace swirl::view {

// The codes of the shared long options that have no letter; a program's
// own such options start at kOwnOption.
enum SharedOption { kResizeOption = 256, kDitherOption, kCangOption, kCradOption, kOwnOption };

// The shared options' values, with their defaults.
struct SharedOptions {
  std::string input;      // the picture; "" for the test card, "-" for standard input
  Conversion conversion;  // the background, --resize and --dither
  Params params;          // --cang and --crad
  bool params_given = false;
  long scale = 1;
};

// The help's lines on -b, --resize and --dither, the same in both programs.
constexpr const char* kPictureHelp =
    "  -b, --background RRGGBB  colour for sources off the picture, and for the\n"
    "                           border of a fitted picture (default 000000;\n"
    "                           #RRGGBB also)\n"
    "      --resize HOW         fit: the whole picture, bordered (the default);\n"
    "                           fill: the screen filled, the overflow cut off;\n"
    "                           stretch: to 320 x 200 whatever its shape\n"
    "      --dither HOW         for a picture of more than 256 colours: none,\n"
    "                           ordered, or fs, error diffusion (the default)\n";

// The long options own and then the shared ones (-i, -b, -s and the
// above), ended as getopt_long wants.
std::vector<option> with_shared_options(std::initializer_list<option> own);

// Reads option c of getopt_long, with its value arg, into o where it is a
// shared one: returns false for another option, and sets error on a
// mistake.
bool read_shared_option(int c, const char* arg, SharedOptions& o, std::string& error);

// A whole decimal number from lo to hi for option name ("--delay"); unit
// follows the range in the message.
std::optional<std::string> read_count(const char* name, const char* text, long lo, long hi, long& value,
                                      const char* unit = "");

// A swirl parameter, read as swirlgen reads its arguments (swirl_read_param).
std::optional<std::string> read_param(const char* name, const char* text, double& value);

// The message for what getopt_long returned as c, ':' or '?', at argv.
std::string getopt_mistake(int c, char** argv);

// Writes "program: message" and the usage to standard error; returns 2,
// the status of a usage error.
int usage_error(const char* program, const char* usage, const std::string& message);

}  // namespace swirl::view
