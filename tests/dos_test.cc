// SWIRL.COM run for real in DOSBox: the screen it reads back from video
// memory after K frames is swirlview's frame K of the same picture, pixel
// for pixel, and a missing or short file ends it with errorlevel 1.
#include <gtest/gtest.h>
#include <png.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "png_file.h"
#include "png_rgb.h"
#include "run_util.h"
#include "table.h"
#include "x_server.h"

namespace swirl {
namespace {

using testing::read_file;
using testing::run;
using testing::ScratchDir;
using testing::write_file;
using view::kEntries;
using view::kHeight;
using view::kWidth;
using view::Picture;

const std::string kSwirlgen = SWIRLGEN_PATH;
const std::string kSwirlview = SWIRLVIEW_PATH;
const std::string kSwirlCom = SWIRL_COM_PATH;  // "" where nasm was not found
constexpr unsigned kDosboxSeconds = 60;        // a run takes about one

// Why the test cannot run here, or "".
std::string missing_component() {
  if (kSwirlCom.empty()) return "nasm was not found at configure time, so SWIRL.COM was not built";
  if (testing::which("dosbox").empty()) return "DOSBox (dosbox) is not installed";
  return "";
}

// An indexed picture of all 256 colours, each pixel's index drawn at
// random, so that any pixel moved to the wrong place shows. Colour 0 is
// black and no other is, so that a black background is index 0, the
// colour SWIRL.COM gives off-picture sources.
Picture noise_picture() {
  Picture p;
  p.width = kWidth;
  p.height = kHeight;
  p.color_type = PNG_COLOR_TYPE_PALETTE;
  p.bit_depth = 8;
  for (int i = 0; i < 256; ++i) {
    p.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                         static_cast<std::uint8_t>(i * 37)});
  }
  p.palette[0] = {0, 0, 0};
  p.pixels.resize(kEntries);
  std::uint32_t state = 12345;
  for (auto& px : p.pixels) {
    state = state * 1103515245u + 12345u;
    px = static_cast<std::uint8_t>(state >> 16);
  }
  return p;
}

// The fixture and the three DOS files from it (swirlview --dos-picture),
// with SWIRL.COM, in dir/dos; the table is dir/vorl.dat.
void prepare(const ScratchDir& dir) {
  std::string error;
  const auto png = view::encode_png(noise_picture(), error);
  ASSERT_TRUE(png) << error;
  write_file(dir / "noise.png", std::string(png->begin(), png->end()));
  std::filesystem::create_directory(dir / "dos");
  const auto r = run(kSwirlview, {"--input", "noise.png", "--dos-picture", "dos", "vorl.dat"}, dir.path());
  ASSERT_TRUE(r.exited(0)) << r.err;
  std::filesystem::copy_file(kSwirlCom, dir / "dos/SWIRL.COM");
}

struct DosRun {
  std::string level;    // the errorlevel as the batch file saw it: "0", "1", "2"; "" if none
  std::string message;  // what SWIRL.COM printed
};

// Writes a batch file that runs SWIRL.COM with args and writes its
// errorlevel to LEVEL.TXT (DOSBox's own status does not carry it), and a
// DOSBox configuration: as fast as the host goes, no sound, no scaling.
// Returns DOSBox's arguments, with drive C: at dir/dos.
std::vector<std::string> prepare_dosbox(const ScratchDir& dir, const std::string& args) {
  const std::string dos = dir / "dos";
  write_file(dos + "/RUN.BAT", "@ECHO OFF\r\nSWIRL.COM " + args +
                                   " > MSG.TXT\r\n"
                                   "IF ERRORLEVEL 2 GOTO TWO\r\n"
                                   "IF ERRORLEVEL 1 GOTO ONE\r\n"
                                   "ECHO 0>LEVEL.TXT\r\nGOTO END\r\n"
                                   ":ONE\r\nECHO 1>LEVEL.TXT\r\nGOTO END\r\n"
                                   ":TWO\r\nECHO 2>LEVEL.TXT\r\n"
                                   ":END\r\nEXIT\r\n");
  write_file(dir / "dosbox.conf",
             "[sdl]\nfullscreen=false\noutput=surface\n"
             "[render]\nscaler=none\naspect=false\n"
             "[dosbox]\nmachine=svga_s3\nmemsize=16\n"
             "[cpu]\ncore=dynamic\ncycles=max\n"
             "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n[midi]\nmpu401=none\n");
  return {"-conf", dir / "dosbox.conf", "-c", "mount c \"" + dos + "\"", "-c", "c:", "-c", "RUN.BAT"};
}

// The environment of a DOSBox of the test's own, in the child before exec.
void dosbox_environment(const std::string& home) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("HOME", home.c_str(), 1);  // DOSBox keeps its settings there
  alarm(kDosboxSeconds);            // a DOSBox that hangs is ended
}

// What the batch file and SWIRL.COM left.
DosRun dos_result(const ScratchDir& dir) {
  DosRun out;
  if (std::filesystem::exists(dir / "dos/LEVEL.TXT")) out.level = read_file(dir / "dos/LEVEL.TXT").substr(0, 1);
  if (std::filesystem::exists(dir / "dos/MSG.TXT")) out.message = read_file(dir / "dos/MSG.TXT");
  return out;
}

// Runs SWIRL.COM with args in DOSBox, headless, to its end.
DosRun run_in_dosbox(const ScratchDir& dir, const std::string& args) {
  const std::string home = dir.path();
  const auto r = run(testing::which("dosbox"), prepare_dosbox(dir, args), dir.path(), [&home] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    dosbox_environment(home);
  });
  EXPECT_FALSE(r.killed_by(SIGALRM)) << "DOSBox did not finish in " << kDosboxSeconds << " s";
  EXPECT_TRUE(r.exited(0)) << r.err;
  return dos_result(dir);
}

// The indices of SCREEN.RAW as RGB through the fixture's palette, to
// compare with what libpng decodes from swirlview's frame.
testing::Rgb8 shown(const std::string& screen) {
  const Picture p = noise_picture();
  testing::Rgb8 rgb{kWidth, kHeight, {}};
  for (const char c : screen) {
    const view::Rgb colour = p.palette[static_cast<unsigned char>(c)];
    rgb.pixels.insert(rgb.pixels.end(), {colour.r, colour.g, colour.b});
  }
  return rgb;
}

struct FrameCase {
  const char* name;
  const char* cang;
  const char* crad;
  int k;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class DosFrames : public ::testing::TestWithParam<FrameCase> {};

// Frame K in DOS is swirlview's --iterations K (frame 0 the picture itself).
TEST_P(DosFrames, ScreenIsSwirlviewsFrame) {
  if (const std::string why = missing_component(); !why.empty()) GTEST_SKIP() << why;
  const FrameCase& c = GetParam();
  ScratchDir dir;
  ASSERT_TRUE(run(kSwirlgen, {c.cang, c.crad}, dir.path()).exited(0));
  prepare(dir);
  const DosRun dos = run_in_dosbox(dir, "/D " + std::to_string(c.k));
  ASSERT_EQ(dos.level, "0") << dos.message;
  const std::string screen = read_file(dir / "dos/SCREEN.RAW");
  ASSERT_EQ(screen.size(), static_cast<std::size_t>(kEntries));
  std::string want = "noise.png";
  if (c.k > 0) {
    const auto r = run(kSwirlview, {"--input", "noise.png", "--background", "000000", "--iterations",
                                    std::to_string(c.k), "--output", "frame.png", "vorl.dat"},
                       dir.path());
    ASSERT_TRUE(r.exited(0)) << r.err;
    want = "frame.png";
  }
  EXPECT_EQ(testing::first_difference(shown(screen), testing::read_rgb(dir / want)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Tables, DosFrames,
    ::testing::Values(FrameCase{"default_k0", "400", "1.5", 0}, FrameCase{"default_k1", "400", "1.5", 1},
                      FrameCase{"default_k7", "400", "1.5", 7}, FrameCase{"reverse_k2", "-400", "1.5", 2},
                      FrameCase{"outward_k3", "400", "-3", 3}, FrameCase{"half_twist_k1", "800", "1.5", 1},
                      FrameCase{"radial_k4", "inf", "10", 4}),
    [](const ::testing::TestParamInfo<FrameCase>& row) { return std::string(row.param.name); });

// Entries above 64000, which no table of swirlgen's holds and swirlview
// refuses, show colour 0 like 64000 itself: nothing is read outside the
// picture.
TEST(Dos, EntriesAbove64000AreColourZero) {
  if (const std::string why = missing_component(); !why.empty()) GTEST_SKIP() << why;
  ScratchDir dir;
  ASSERT_TRUE(run(kSwirlgen, {}, dir.path()).exited(0));
  prepare(dir);
  std::vector<std::uint16_t> table(kEntries);
  std::string bytes;
  for (int i = 0; i < kEntries; ++i) {
    table[static_cast<std::size_t>(i)] =
        static_cast<std::uint16_t>(i % 3 == 0 ? 64000 + i % 1536 : (i * 7919) % 64000);  // up to 65535
    bytes += static_cast<char>(table[static_cast<std::size_t>(i)] & 0xff);
    bytes += static_cast<char>(table[static_cast<std::size_t>(i)] >> 8);
  }
  write_file(dir / "dos/VORL.DAT", bytes);
  const DosRun dos = run_in_dosbox(dir, "/D 1");
  ASSERT_EQ(dos.level, "0") << dos.message;
  const std::string screen = read_file(dir / "dos/SCREEN.RAW");
  ASSERT_EQ(screen.size(), static_cast<std::size_t>(kEntries));
  const Picture picture = noise_picture();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint16_t e = table[static_cast<std::size_t>((x % 4) * 16000 + y * 80 + x / 4)];
      const int want = e < kEntries ? picture.pixels[e] : 0;
      ASSERT_EQ(static_cast<unsigned char>(screen[static_cast<std::size_t>(x + kWidth * y)]), want)
          << "pixel " << x << ", " << y << ", entry " << e;
    }
  }
}

// Whether screen (a window's picture, of any whole scale) shows the
// fixture, whose colours SWIRL.COM set from dac (PICTURE.PAL): pixels of
// the same 6-bit colour look the same, and pixels of different ones
// differ. How DOSBox widens 6 bits to 8 is its own affair.
::testing::AssertionResult shows_picture(const testing::Rgb8& screen, const std::string& dac) {
  if (screen.width < kWidth || screen.height < kHeight) {
    return ::testing::AssertionFailure() << "a window of " << screen.width << " x " << screen.height;
  }
  const Picture p = noise_picture();
  std::map<long, long> shown_as, set_as;  // 6-bit colour to colour on the screen, and back
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto at = 3 * (static_cast<std::size_t>(y * screen.height / kHeight) * static_cast<std::size_t>(screen.width) +
                           static_cast<std::size_t>(x * screen.width / kWidth));
      const long colour = screen.pixels[at] << 16 | screen.pixels[at + 1] << 8 | screen.pixels[at + 2];
      const std::size_t index = p.pixels[static_cast<std::size_t>(x + kWidth * y)];
      const long set = static_cast<unsigned char>(dac[3 * index]) << 16 |
                       static_cast<unsigned char>(dac[3 * index + 1]) << 8 | static_cast<unsigned char>(dac[3 * index + 2]);
      if (shown_as.emplace(set, colour).first->second != colour || set_as.emplace(colour, set).first->second != set) {
        return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " is not the picture's";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The effect in a window of a real X server, with real keys: it runs; Space
// pauses it and R brings the picture back, which stays; Space goes on; Esc
// quits with errorlevel 0.
TEST(Dos, KeysInAWindow) {
  if (const std::string why = missing_component(); !why.empty()) GTEST_SKIP() << why;
  const testing::XServer x;
  if (!x.why_not().empty()) GTEST_SKIP() << x.why_not();
  ScratchDir dir;
  ASSERT_TRUE(run(kSwirlgen, {}, dir.path()).exited(0));
  prepare(dir);
  const std::vector<std::string> args = prepare_dosbox(dir, "");
  const std::string dosbox = testing::which("dosbox");
  const std::string home = dir.path();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);  // no falling back on a terminal's text graphics
    dosbox_environment(home);
    const int out = open((home + "/dosbox.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || chdir(home.c_str()) != 0) _exit(125);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv{const_cast<char*>(dosbox.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(dosbox.c_str(), argv.data());
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // The window, once its title names the running program.
  std::string window;
  for (int i = 0; i < 200 && window.empty(); ++i) {
    const auto r = x.client("xdotool", {"search", "--onlyvisible", "--name", "Program: +SWIRL"});
    if (r.exited(0) && !r.out.empty()) window = r.out.substr(0, r.out.find('\n'));
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  int shots = 0;
  const auto screen = [&] {
    const std::string path = dir / ("shot" + std::to_string(++shots) + ".png");
    EXPECT_TRUE(x.client("import", {"-window", window, "png:" + path}).exited(0));
    return testing::read_rgb(path);
  };
  const auto key = [&](const char* name) { x.client("xdotool", {"key", "--window", window, name}); };
  // Whether done() comes true within ten seconds: DOSBox on a busy machine
  // may take a while to act on a key.
  const auto eventually = [](const std::function<bool()>& done) {
    for (int i = 0; i < 100; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  if (!window.empty()) {
    testing::Rgb8 first;
    EXPECT_TRUE(eventually([&] { return (first = screen()).width == kWidth; })) << "no 320 x 200 screen";
    EXPECT_TRUE(eventually([&] { return testing::first_difference(first, screen()) != ""; }))
        << "the frames do not change";
    const std::string dac = read_file(dir / "dos/PICTURE.PAL");
    key("space");
    key("r");
    EXPECT_TRUE(eventually([&] { return static_cast<bool>(shows_picture(screen(), dac)); }))
        << "Space then R do not show the picture";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(shows_picture(screen(), dac)) << "Space does not pause";
    key("space");
    EXPECT_TRUE(eventually([&] { return !shows_picture(screen(), dac); })) << "Space does not go on";
    key("Escape");
  }
  int status = 0;
  waitpid(pid, &status, 0);  // DOSBox ends itself at most kDosboxSeconds after its start
  ASSERT_FALSE(window.empty()) << "no DOSBox window running SWIRL: " << read_file(dir / "dosbox.out");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "Esc does not end it: status " << status;
  EXPECT_EQ(dos_result(dir).level, "0");
}

struct ErrorCase {
  const char* name;
  const char* file;      // the file to take away or cut short
  long size;             // cut short or made longer to this size; -1: removed
  const char* args;
  const char* level;
  const char* message;   // in what SWIRL.COM says
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class DosErrors : public ::testing::TestWithParam<ErrorCase> {};

// A missing, short or long file is one line and errorlevel 1, a bad
// command line errorlevel 2; SCREEN.RAW is not written.
TEST_P(DosErrors, SayWhyAndFail) {
  if (const std::string why = missing_component(); !why.empty()) GTEST_SKIP() << why;
  const ErrorCase& c = GetParam();
  ScratchDir dir;
  ASSERT_TRUE(run(kSwirlgen, {}, dir.path()).exited(0));
  prepare(dir);
  if (c.file[0] != '\0') {
    const std::string path = dir / ("dos/" + std::string(c.file));
    if (c.size < 0) {
      std::filesystem::remove(path);
    } else {
      std::string bytes = read_file(path);
      bytes.resize(static_cast<std::size_t>(c.size));
      write_file(path, bytes);
    }
  }
  const DosRun dos = run_in_dosbox(dir, c.args);
  EXPECT_EQ(dos.level, c.level);
  EXPECT_NE(dos.message.find(c.message), std::string::npos) << dos.message;
  EXPECT_EQ(dos.message.find('\n'), dos.message.size() - 1) << "not one line: " << dos.message;
  EXPECT_FALSE(std::filesystem::exists(dir / "dos/SCREEN.RAW"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DosErrors,
    ::testing::Values(ErrorCase{"no_table", "VORL.DAT", -1, "/D 1", "1", "VORL.DAT: cannot be opened"},
                      ErrorCase{"table_short_by_one", "VORL.DAT", 127999, "/D 1", "1", "VORL.DAT: too short"},
                      ErrorCase{"table_long_by_one", "VORL.DAT", 128001, "/D 1", "1", "VORL.DAT: too long"},
                      ErrorCase{"table_first_half_only", "VORL.DAT", 64000, "/D 1", "1", "VORL.DAT: too short"},
                      ErrorCase{"no_picture", "PICTURE.RAW", -1, "/D 1", "1", "PICTURE.RAW: cannot be opened"},
                      ErrorCase{"short_picture", "PICTURE.RAW", 63999, "/D 1", "1", "PICTURE.RAW: too short"},
                      ErrorCase{"no_palette", "PICTURE.PAL", -1, "/D 1", "1", "PICTURE.PAL: cannot be opened"},
                      ErrorCase{"short_palette", "PICTURE.PAL", 767, "/D 0", "1", "PICTURE.PAL: too short"},
                      ErrorCase{"frames_past_65535", "", 0, "/D 65536", "2", "usage: SWIRL [/D K]"}),
    [](const ::testing::TestParamInfo<ErrorCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace swirl
