// The writing of a source file made at build time: written beside its
// name and renamed over it, so that an interrupted build never leaves a
// partial table that looks up to date; in binary mode, so that the bytes
// are the same on every system. Errors are reported with the tool's name,
// the file and the step.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

// 0 once text is at path, else 1 with the error reported.
inline int write_generated_source(const char* tool, const char* path, const std::string& text) {
  const std::string tmp = std::string(path) + ".tmp";
  std::FILE* out = std::fopen(tmp.c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "%s: %s: open: %s\n", tool, tmp.c_str(), std::strerror(errno));
    return 1;
  }
  const bool failed = std::fwrite(text.data(), 1, text.size(), out) != text.size();
  if (std::fclose(out) != 0 || failed) {
    std::fprintf(stderr, "%s: %s: write: %s\n", tool, tmp.c_str(), std::strerror(errno));
    return 1;
  }
  // Windows' rename does not replace a file: an earlier output goes first.
  if (std::rename(tmp.c_str(), path) != 0 && (std::remove(path) != 0 || std::rename(tmp.c_str(), path) != 0)) {
    std::fprintf(stderr, "%s: %s: rename: %s\n", tool, path, std::strerror(errno));
    return 1;
  }
  return 0;
}
