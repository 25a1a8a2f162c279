// An X server of a test's own (Xvfb), and X clients (xdotool, ImageMagick's
// import) run against it, for the tests that drive a window with real key
// events and read it back.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "run_util.h"

namespace swirl::testing {

// Xvfb on a display number it picks itself, ended with the object.
class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& display() const { return display_; }
  // Why there is no server ("" where there is one): Xvfb or a tool missing.
  const std::string& why_not() const { return why_not_; }

  // An X client run to its end, on this display.
  RunResult client(const std::string& tool, const std::vector<std::string>& args) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string why_not_;
};

}  // namespace swirl::testing
