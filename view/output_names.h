// The names swirlview reads and writes: "-" for standard input or output,
// the output's format told by its extension, and the numbered frames'
// names.
#pragma once

#include <string>

namespace swirl::view {

// "-" stands for standard input or output, as with most Unix tools.
inline bool is_stdio(const std::string& name) { return name == "-"; }

// name, or stdio_name ("standard input", "standard output") for "-".
inline std::string shown_name(const std::string& name, const char* stdio_name) {
  return is_stdio(name) ? stdio_name : name;
}

// Whether name ends in ext, in either case, after at least one character.
bool ends_in(const std::string& name, const char* ext);

inline bool is_gif(const std::string& name) { return ends_in(name, ".gif"); }

// Whether the last component of name has a dot after its first character.
bool has_extension(const std::string& name);

// NAME-0001.png for output NAME.png and frame 1.
std::string frame_name(const std::string& output, int frame);

}  // namespace swirl::view
