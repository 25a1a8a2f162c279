// swirlplay in a real X server: Xvfb, driven by real key events from
// xdotool, its window read back from the server with ImageMagick's import
// and compared pixel for pixel with what swirlview and swirlgen write. Where
// Xvfb or the tools are missing the tests say so and are skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "png_rgb.h"
#include "run_util.h"
#include "x_server.h"

namespace swirl {
namespace {

using testing::read_file;
using testing::run;
using testing::RunResult;
using testing::same_bytes;
using testing::first_difference;
using testing::read_rgb;
using testing::Rgb8;
using testing::ScratchDir;
using testing::which;
using testing::XServer;

const std::string kSwirlplay = SWIRLPLAY_PATH;
const std::string kSwirlview = SWIRLVIEW_PATH;
const std::string kSwirlgen = SWIRLGEN_PATH;

// swirlplay running in dir on a display, with its output kept in files and
// standard input from stdin_path.
class Player {
 public:
  Player(const XServer& x, const std::string& dir, const std::vector<std::string>& args,
         const std::string& stdin_path = "/dev/null", const std::vector<std::string>& wrapper = {})
      : x_(x), dir_(dir) {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", x.display().c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
      // The display libraries keep memory to the end on purpose, and the
      // leak checker cannot stop the GL driver's threads: memory errors are
      // still caught, leaks in the window's libraries not looked for.
      setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
#endif
      const int in = open(stdin_path.c_str(), O_RDONLY);
      const int out = open((dir + "/play.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open((dir + "/play.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(125);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      std::vector<char*> argv;
      for (const auto& w : wrapper) argv.push_back(const_cast<char*>(w.c_str()));
      argv.push_back(const_cast<char*>(kSwirlplay.c_str()));
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    // The window, found shown and with the title the running program
    // gives it, and given the keyboard. It must be this program's own: a
    // window of another run on the same display would take its keys.
    for (int i = 0; i < 200 && window_.empty(); ++i) {
      const RunResult r = x.client("xdotool", {"search", "--onlyvisible", "--name", "^swirlplay: "});
      for (std::size_t at = 0; r.exited(0) && at < r.out.size() && window_.empty();) {
        const std::size_t end = std::min(r.out.find('\n', at), r.out.size());
        const std::string id = r.out.substr(at, end - at);
        const RunResult owner = x.client("xdotool", {"getwindowpid", id});
        if (owner.exited(0) && std::atol(owner.out.c_str()) == static_cast<long>(program_pid())) window_ = id;
        at = end + 1;
      }
      if (window_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!window_.empty()) x.client("xdotool", {"windowfocus", "--sync", window_});
  }
  ~Player() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  bool has_window() const { return !window_.empty(); }

  // Key presses, 30 ms apart, or in a batch as fast as xdotool sends them.
  void keys(const std::vector<std::string>& names, bool batch = false) {
    std::vector<std::string> args{"key", "--delay", batch ? "0" : "30"};
    args.insert(args.end(), names.begin(), names.end());
    x_.client("xdotool", args);
  }

  std::string title() const { return x_.client("xdotool", {"getwindowname", window_}).out; }

  // Waits up to ten seconds for the title to hold every one of parts and
  // none of absent; returns the last title seen.
  std::string await_title(const std::vector<std::string>& parts, const std::vector<std::string>& absent = {}) {
    std::string t;
    for (int i = 0; i < 200; ++i) {
      t = title();
      bool ok = true;
      for (const auto& p : parts) ok = ok && t.find(p) != std::string::npos;
      for (const auto& p : absent) ok = ok && t.find(p) == std::string::npos;
      if (ok) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return t;
  }

  // The window's pixels as the X server holds them, as a PNG file.
  bool screenshot(const std::string& path) const {
    return x_.client("import", {"-window", window_, "png:" + path}).exited(0);
  }

  // swirlplay's own process: under a wrapper (that execs a tracer), the
  // tracer's child.
  pid_t program_pid() const {
    std::ifstream children("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children");
    pid_t child = 0;
    return children >> child ? child : pid_;
  }

  bool running() {
    int status = 0;
    return waitpid(pid_, &status, WNOHANG) == 0;
  }

  // The exit status, waiting up to ten seconds; -1 if it did not end.
  int wait_exit() {
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

 private:
  const XServer& x_;
  std::string dir_;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string window_;
};

class Swirlplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { x_ = new XServer; }
  static void TearDownTestSuite() {
    delete x_;
    x_ = nullptr;
  }
  void SetUp() override {
    if (!x_->why_not().empty()) GTEST_SKIP() << "no X server for the window: " << x_->why_not();
  }
  static XServer* x_;
};
XServer* Swirlplay::x_ = nullptr;

// Started repeated and paused on the test card, "." three times: every
// pixel of the window is that of swirlview's third iteration at the same
// scale.
TEST_F(Swirlplay, FramesStepByStepShowWhatSwirlviewWrites) {
  ScratchDir dir;
  ASSERT_TRUE(run(kSwirlgen, {}, dir.path()).exited(0));
  ASSERT_TRUE(run(kSwirlview, {"--iterations", "3", "--scale", "3", "--output", "want.png"}, dir.path()).exited(0));
  const Rgb8 want = read_rgb(dir / "want.png");
  ASSERT_GT(want.width, 0);

  Player p(*x_, dir.path(), {"--repeat", "--paused", "--scale", "3"});
  ASSERT_TRUE(p.has_window()) << read_file(dir / "play.err");
  p.await_title({"frame 0", "paused"});
  p.keys({"period", "period", "period"});
  const std::string title = p.await_title({"frame 3,"});
  EXPECT_NE(title.find("cang 400, crad 1.5, frame 3, "), std::string::npos) << title;
  std::string diff = "no screenshot";
  for (int i = 0; i < 20 && !diff.empty(); ++i) {  // the server may show the frame a moment after the title
    if (p.screenshot(dir / "shot.png")) diff = first_difference(read_rgb(dir / "shot.png"), want);
    if (!diff.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(diff, "") << "the window differs from swirlview --iterations 3 --scale 3";
  // The README's picture of the window is this screenshot.
  if (const char* keep = std::getenv("SWIRLPLAY_SCREENSHOT")) {
    testing::write_file(keep, read_file(dir / "shot.png"));
  }
  p.keys({"q"});
  EXPECT_EQ(p.wait_exit(), 0);
}

// A picture of another size, filled into the screen with an ordered
// dither, under the table of --cang and --crad: one frame on is what
// swirlview writes for the same options.
TEST_F(Swirlplay, APictureOfAnySizeAndTheParametersAsSwirlviewTakesThem) {
  const std::string convert = testing::which("convert");
  if (convert.empty()) GTEST_SKIP() << "ImageMagick (convert) is not installed to make the picture";
  ScratchDir dir;
  ASSERT_TRUE(run(convert, {"-size", "500x300", "gradient:red-blue", "-fill", "white", "-draw", "circle 250,150 250,60",
                            "big.png"},
                  dir.path())
                  .exited(0));
  const std::vector<std::string> options = {"-i", "big.png", "--resize", "fill", "--dither", "ordered",
                                            "--cang", "-300", "--crad", "4"};
  std::vector<std::string> view_args = options;
  view_args.insert(view_args.end(), {"--scale", "2", "--output", "want.png"});
  ASSERT_TRUE(run(kSwirlview, view_args, dir.path()).exited(0));
  const Rgb8 want = read_rgb(dir / "want.png");
  ASSERT_GT(want.width, 0);

  std::vector<std::string> play_args = options;
  play_args.insert(play_args.end(), {"--repeat", "--paused", "--scale", "2"});
  Player p(*x_, dir.path(), play_args);
  ASSERT_TRUE(p.has_window()) << read_file(dir / "play.err");
  p.await_title({"cang -300, crad 4, frame 0", "paused"});
  p.keys({"period"});
  p.await_title({"frame 1,"});
  std::string diff = "no screenshot";
  for (int i = 0; i < 20 && !diff.empty(); ++i) {  // the server may show the frame a moment after the title
    if (p.screenshot(dir / "shot.png")) diff = first_difference(read_rgb(dir / "shot.png"), want);
    if (!diff.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(diff, "") << "the window differs from swirlview with the same options";
  p.keys({"q"});
  EXPECT_EQ(p.wait_exit(), 0);
}

// Right twice and Up once: cang 400 / 1.25^2 = 256, crad 1.75. "s" saves
// what swirlgen writes for them; "p" saves the screen, numbered.
TEST_F(Swirlplay, KeysChangeTheParametersAndSaveWhatSwirlgenWrites) {
  ScratchDir dir;
  Player p(*x_, dir.path(), {"--repeat", "--paused"});
  ASSERT_TRUE(p.has_window()) << read_file(dir / "play.err");
  p.keys({"Right", "Right", "Up"});
  const std::string title = p.await_title({"cang 256, crad 1.75,"}, {"computing"});
  ASSERT_NE(title.find("cang 256, crad 1.75,"), std::string::npos) << title;
  p.keys({"s", "p", "p"});
  p.await_title({"saved swirlplay-0002.png"});
  p.keys({"Escape"});
  EXPECT_EQ(p.wait_exit(), 0);
  EXPECT_EQ(read_file(dir / "play.out"),
            "saved vorl.dat (cang 256, crad 1.75)\nsaved swirlplay-0001.png\nsaved swirlplay-0002.png\n");
  EXPECT_EQ(read_file(dir / "play.err"), "");

  ScratchDir gen;
  ASSERT_TRUE(run(kSwirlgen, {"256", "1.75"}, gen.path()).exited(0));
  EXPECT_TRUE(same_bytes(read_file(dir / "vorl.dat"), read_file(gen / "vorl.dat")));
  // The screen saved is the source, still at frame 0: the test card as
  // swirlview shows it beside its swirl.
  ASSERT_TRUE(run(kSwirlview, {"--side-by-side", "--output", "both.png"}, gen.path()).exited(0));
  const Rgb8 both = read_rgb(gen / "both.png");
  const Rgb8 saved = read_rgb(dir / "swirlplay-0001.png");
  ASSERT_EQ(saved.width, 320);
  Rgb8 left{320, 200, {}};
  for (int y = 0; y < 200; ++y) {
    const auto row = both.pixels.begin() + static_cast<std::ptrdiff_t>(y) * 640 * 3;
    left.pixels.insert(left.pixels.end(), row, row + 320 * 3);
  }
  EXPECT_EQ(first_difference(saved, left), "");
}

// A faulting start of the repeated table keeps the window up with the fault
// in the title, the keys still work, and q ends with status 0 (animated, see
// the table of cases below).
TEST_F(Swirlplay, AFaultingStartKeepsRunning) {
  ScratchDir dir;
  Player p(*x_, dir.path(), {"--repeat", "0", "1.5"});
  ASSERT_TRUE(p.has_window()) << read_file(dir / "play.err");
  const std::string title = p.await_title({"Divide by 0"});
  EXPECT_NE(title.find("cang 0, crad 1.5, frame 0, "), std::string::npos) << title;
  p.keys({"Up", "s"});
  const std::string after = p.await_title({"crad 1.75", "no table"});
  EXPECT_NE(after.find("crad 1.75, frame 0, "), std::string::npos) << after;
  EXPECT_TRUE(p.running());
  p.keys({"q"});
  EXPECT_EQ(p.wait_exit(), 0);
  EXPECT_EQ(read_file(dir / "play.err"), "swirlplay: vorl.dat: save: no table (Divide by 0)\n");
}

// A signal from another process while s writes vorl.dat (its sync held up
// two seconds by strace), whichever of swirlplay's threads (SDL's, the GL
// driver's, the table worker) takes it: the run ends by it and neither
// vorl.dat nor its temporary file is left.
TEST_F(Swirlplay, ASignalWhileSavingLeavesNoTemporaryFile) {
  const std::string strace = which("strace");
  if (strace.empty() || !run(strace, {"-qq", "-o", "/dev/null", "true"}, "/").exited(0)) {
    GTEST_SKIP() << "strace is not installed or may not trace here";
  }
  // No core file, no sanitizer's handler for the fault signals sent, and
  // no leak check under a tracer.
  const std::vector<std::string> wrapper = {
      "/bin/sh", "-c", "ulimit -c 0; exec \"$@\"", "sh", "/usr/bin/env",
      "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:handle_abort=0", "UBSAN_OPTIONS=handle_segv=0:handle_abort=0",
      strace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:delay_enter=2000000", "--"};
  for (int sig : {SIGHUP, SIGUSR1, SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    ScratchDir dir;
    Player p(*x_, dir.path(), {"--repeat", "--paused"}, "/dev/null", wrapper);
    ASSERT_TRUE(p.has_window()) << read_file(dir / "play.err");
    p.await_title({"cang 400, crad 1.5, frame 0,"}, {"computing"});
    p.keys({"s"});
    bool temporary = false;
    for (int i = 0; i < 200 && !temporary; ++i) {
      for (const auto& n : dir.names()) temporary = temporary || n.rfind("vorl.dat.tmp-", 0) == 0;
      if (!temporary) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(temporary) << "the temporary file never showed";
    kill(p.program_pid(), sig);
    EXPECT_EQ(p.wait_exit(), 128 + sig);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"play.err", "play.out"})) << "no vorl.dat, no temporary file";
  }
}

// vorl.dat a FIFO: with nobody reading it, s says so at once and the window
// goes on; with a reader, the reader gets the table and the FIFO stays.
TEST_F(Swirlplay, SavingIntoAFifoNeverWaitsForAReader) {
  ScratchDir dir;
  ASSERT_EQ(mkfifo((dir / "vorl.dat").c_str(), 0644), 0) << std::strerror(errno);
  Player p(*x_, dir.path(), {"--repeat", "--paused"});
  ASSERT_TRUE(p.has_window()) << read_file(dir / "play.err");
  p.await_title({"cang 400, crad 1.5, frame 0,"}, {"computing"});
  p.keys({"s"});
  p.await_title({"a FIFO nobody reads"});
  p.keys({"Right"});
  const std::string after = p.await_title({"cang 320, crad 1.5,"});
  EXPECT_NE(after.find("cang 320"), std::string::npos) << "the keys still work: " << after;
  // Now with a reader: it opens first, then s.
  const int reader = open((dir / "vorl.dat").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0) << std::strerror(errno);
  p.keys({"s"});
  p.await_title({"saved vorl.dat (cang 320, crad 1.5)"});
  std::string got;
  char buf[65536];
  for (int i = 0; i < 200 && got.size() < 128000; ++i) {
    const ssize_t n = read(reader, buf, sizeof buf);
    if (n > 0) {
      got.append(buf, static_cast<std::size_t>(n));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  close(reader);
  ScratchDir gen;
  ASSERT_TRUE(run(kSwirlgen, {"320", "1.5"}, gen.path()).exited(0));
  EXPECT_TRUE(same_bytes(got, read_file(gen / "vorl.dat")));
  p.keys({"q"});
  EXPECT_EQ(p.wait_exit(), 0);
  EXPECT_EQ(read_file(dir / "play.err"), "swirlplay: vorl.dat: open: No such device or address (a FIFO nobody reads)\n");
  struct stat st;
  EXPECT_TRUE(lstat((dir / "vorl.dat").c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the FIFO stays";
}

// The text after name in a title, up to the next comma: "cang 256, crad"
// gives "256" for "cang ".
std::string field(const std::string& title, const std::string& name) {
  const std::size_t at = title.find(name);
  if (at == std::string::npos) return "";
  const std::size_t from = at + name.size();
  return title.substr(from, title.find(',', from) - from);
}

// What a step checks on the window once its keys are handled.
enum class Shot {
  none,
  keep,         // the reference for later steps
  same,         // the reference again
  differs,      // not the reference
  title_frame,  // the test card swirled once by the table of the title's parameters, as swirlview draws it
  title_repeated,  // the test card swirled as many times as the title's frame number by that table
  alive,        // at least a third of the window is not black
};

// Pixels that are not black, of an RGB picture.
long lit_pixels(const Rgb8& shot) {
  long lit = 0;
  for (std::size_t i = 0; i + 2 < shot.pixels.size(); i += 3) {
    lit += shot.pixels[i] != 0 || shot.pixels[i + 1] != 0 || shot.pixels[i + 2] != 0;
  }
  return lit;
}

struct Step {
  std::vector<std::string> keys;
  std::vector<std::string> title;  // waited for in the title
  std::vector<std::string> absent = {};
  Shot shot = Shot::none;
  bool batch = false;  // the keys in one batch
  long moves = 0;      // frames the title must count on by itself
};

// The last title's parameters, "TITLE" in a case's out and table below.
constexpr const char* kTitle = "TITLE";

// A real run: the keys, then what the title, the window, standard output
// and vorl.dat hold. Each case's directory has t.dat, swirlgen's table for
// 256 1.75.
TEST_F(Swirlplay, KeysAndOptionsAsAUserSeesThem) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<Step> steps;
    std::string out = "";  // standard output; kTitle: "saved vorl.dat (cang C, crad R)" of the last title
    const char* table = nullptr;  // vorl.dat at the end: none, kTitle (swirlgen's for the last title) or a file
    const char* input = nullptr;  // standard input, a file of the directory
    int width = 960, height = 600;  // of the window
  };
  const Case cases[] = {
      {"s in a batch of keys saves the table of the title's parameters, once it is ready",
       {"--repeat", "--paused"},
       {{{"Right", "Right", "Up", "s"}, {"cang 256, crad 1.75,", "saved vorl.dat (cang 256, crad 1.75)"}, {}, Shot::none,
         true}},
       kTitle, kTitle},
      {"by default the picture is alive two seconds on, and the frame rate is shown once measured",
       {},
       {{{}, {" ms, animated"}, {"paused"}, Shot::alive, false, 140},
        {{}, {" fps, table "}, {", 0.0 fps"}}}},
      {"a from the default start leads to the table applied again and again",
       {},
       {{{}, {" ms, animated"}, {}, Shot::none, false, 10},
        {{"a", "space"}, {"cang 400, crad 1.5, frame ", "paused"}, {"animated", "computing", " fps"}},
        {{"r", "period", "period", "period"}, {"frame 3, paused"}, {}, Shot::title_repeated}}},
      {"a faulting default start animates on with the fault in the title",
       {"0", "1.5"},
       {{{}, {"cang 0, ", "animated, Divide by 0"}, {"paused"}, Shot::none, false, 10}}},
      {"h draws the keys over the picture, keys still work, F1 takes them away",
       {"--repeat", "--paused"},
       {{{}, {"cang 400, crad 1.5, frame 0,"}, {"computing"}, Shot::keep},
        {{"h"}, {}, {}, Shot::differs},
        {{"Right", "Right"}, {"cang 256, crad 1.5,"}, {"computing"}, Shot::differs},
        {{"F1"}, {}, {}, Shot::same},
        {{"s"}, {"saved vorl.dat (cang 256, crad 1.5)"}}},
       kTitle, kTitle},
      {"--table names the file in the title, s saves it, a key goes on from the defaults",
       {"--table", "t.dat", "--paused"},
       {{{}, {"swirlplay: table t.dat, frame 0, "}},
        {{"s"}, {"saved vorl.dat (the table read from t.dat)"}},
        {{"Right"}, {"swirlplay: cang 320, crad 1.5, frame 0, "}, {"table t.dat"}}},
       "saved vorl.dat (the table read from t.dat)\n", "t.dat"},
      {"--table - reads standard input",
       {"--table", "-", "--paused"},
       {{{"period", "s"}, {"swirlplay: table standard input, frame 1, ", "saved vorl.dat"}}},
       "saved vorl.dat (the table read from standard input)\n", "t.dat", "t.dat"},
      {"Right from cang 0 restarts from 400",
       {"--repeat", "--paused", "0", "1.5"},
       {{{}, {"cang 0, crad 1.5,", "Divide by 0"}},
        {{"Right", "s"}, {"cang 400, crad 1.5,", "saved vorl.dat"}, {"Divide by 0"}}},
       kTitle, kTitle},
      {"Left from cang inf restarts from 400", {"--repeat", "--paused", "inf", "1.5"},
       {{{"Left"}, {"cang 400, crad 1.5,"}, {"computing"}}}},
      {"Right from cang -inf restarts from -400", {"--repeat", "--paused", "--", "-inf", "1.5"},
       {{{"Right"}, {"cang -400, crad 1.5,"}, {"computing"}}}},
      {"Right from cang -0 restarts from -400", {"--repeat", "--paused", "--", "-0", "1.5"},
       {{{"Right"}, {"cang -400, crad 1.5,"}, {"computing"}}}},
      {"Left from cang NaN restarts from 400", {"--repeat", "--paused", "nan", "1.5"},
       {{{}, {"nan, crad 1.5,"}}, {{"Left"}, {"cang 400, crad 1.5,"}, {"computing"}}}},
      {"--scale 16 is cut to what the 1280 x 1024 display holds",
       {"--paused", "--scale", "16"},
       {{{}, {"frame 0"}, {}, Shot::keep}},
       "", nullptr, nullptr, 1280, 800},
      {"--animate --paused: frame 0 and each . are the table of the title's parameters on the source",
       {"--animate", "--paused"},
       {{{}, {"cang 400, crad 1.5, frame 0,", " ms, animated", "paused"}, {" fps"}, Shot::title_frame},
        {{"period", "period", "period"}, {"frame 3,"}, {"cang 400,", "crad 1.5,"}, Shot::title_frame},
        {{"s"}, {"saved vorl.dat"}}},
       kTitle, kTitle},
      {"--animate runs by itself; paused anywhere, the frame is the title's table on the source",
       {"--animate"},
       {{{}, {" ms, animated"}, {"paused"}, Shot::none, false, 30},
        {{"space"}, {"paused"}, {}, Shot::title_frame},
        {{"s"}, {"saved vorl.dat"}}},
       kTitle, kTitle},
      {"a starts the animation about the keys' parameters and stops it",
       {"--repeat", "--paused"},
       {{{"Right", "a"}, {"cang 320, crad 1.5, frame 0,", "animated"}, {}, Shot::title_frame},
        {{"Up", "period"}, {"frame 1,", "animated"}, {}, Shot::title_frame},
        {{"a"}, {"cang 320, crad 1.75, frame 1,"}, {"animated", "computing"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ASSERT_TRUE(run(kSwirlgen, {"256", "1.75"}, dir.path()).exited(0));
    ASSERT_EQ(rename((dir / "vorl.dat").c_str(), (dir / "t.dat").c_str()), 0);
    Player p(*x_, dir.path(), c.args, c.input != nullptr ? dir / c.input : "/dev/null");
    ASSERT_TRUE(p.has_window()) << read_file(dir / "play.err");
    Rgb8 reference;
    std::string title;
    for (const Step& step : c.steps) {
      const long start = std::atol(field(p.title(), "frame ").c_str());
      if (!step.keys.empty()) p.keys(step.keys, step.batch);
      title = p.await_title(step.title, step.absent);
      for (const auto& part : step.title) EXPECT_NE(title.find(part), std::string::npos) << part << " in " << title;
      for (const auto& part : step.absent) EXPECT_EQ(title.find(part), std::string::npos) << part << " in " << title;
      for (int i = 0; i < 200 && std::atol(field(title, "frame ").c_str()) < start + step.moves; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        title = p.title();
      }
      if (step.moves > 0) {
        EXPECT_GE(std::atol(field(title, "frame ").c_str()), start + step.moves) << "the animation stalls: " << title;
      }
      if (step.shot == Shot::none) continue;
      // The picture the window should hold, or the one it should not.
      Rgb8 want = reference;
      if (step.shot == Shot::title_frame || step.shot == Shot::title_repeated) {
        ScratchDir gen;
        const std::string scale = std::to_string(c.width / 320);
        const std::string times = step.shot == Shot::title_frame ? "1" : field(title, "frame ");
        ASSERT_TRUE(run(kSwirlgen, {field(title, "cang "), field(title, "crad ")}, gen.path()).exited(0)) << title;
        ASSERT_TRUE(
            run(kSwirlview, {"--scale", scale, "--iterations", times, "--output", "want.png"}, gen.path()).exited(0));
        want = read_rgb(gen / "want.png");
      }
      // The server may show the frame a moment after the title.
      std::string diff = "no screenshot";
      Rgb8 shot;
      for (int i = 0; i < 20; ++i) {
        if (p.screenshot(dir / "shot.png")) {
          shot = read_rgb(dir / "shot.png");
          if (step.shot == Shot::keep) {
            diff = "";
          } else if (step.shot == Shot::alive) {
            const long lit = lit_pixels(shot), all = static_cast<long>(shot.pixels.size() / 3);
            diff = 3 * lit >= all ? "" : std::to_string(lit) + " of " + std::to_string(all) + " pixels lit";
          } else {
            diff = first_difference(shot, want);
          }
          if ((step.shot == Shot::differs) != diff.empty()) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      EXPECT_EQ(shot.width, c.width) << title;
      EXPECT_EQ(shot.height, c.height) << title;
      if (step.shot == Shot::differs) {
        EXPECT_NE(diff, "") << "the window still shows the reference: " << title;
      } else {
        EXPECT_EQ(diff, "") << title;
      }
      if (step.shot == Shot::keep) reference = shot;
    }
    EXPECT_TRUE(p.running()) << read_file(dir / "play.err");
    p.keys({"q"});
    EXPECT_EQ(p.wait_exit(), 0);
    EXPECT_EQ(read_file(dir / "play.err"), "");
    const std::string saved = "saved vorl.dat (cang " + field(title, "cang ") + ", crad " + field(title, "crad ") + ")\n";
    EXPECT_EQ(read_file(dir / "play.out"), c.out == kTitle ? saved : c.out);
    if (c.table == nullptr) continue;
    std::string want = read_file(dir / c.table);
    if (c.table == std::string(kTitle)) {
      ScratchDir gen;
      ASSERT_TRUE(run(kSwirlgen, {field(title, "cang "), field(title, "crad ")}, gen.path()).exited(0)) << title;
      want = read_file(gen / "vorl.dat");
    }
    EXPECT_TRUE(same_bytes(read_file(dir / "vorl.dat"), want));
  }
}

// Errors before any window: no display, bad files, usage. These need no X
// server.
TEST(SwirlplayErrors, OneLineAndTheStatus) {
  ScratchDir dir;
  testing::write_file(dir / "short.dat", std::string(1000, '\0'));
  testing::write_file(dir / "short.bmp", std::string("BM\x10\x00", 4));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string message;      // the start of standard error
    bool full_stdout = false;  // standard output on /dev/full
  };
  const Case cases[] = {
      {"no display", {}, 1, "swirlplay: cannot open a window: "},
      {"--help to a full standard output", {"--help"}, 1, "swirlplay: standard output: write: No space left on device\n",
       true},
      {"--version to a full standard output", {"-V"}, 1,
       "swirlplay: standard output: write: No space left on device\n", true},
      {"a short table", {"--table", "short.dat"}, 1, "swirlplay: short.dat: 1000 bytes; a table is exactly 128000\n"},
      {"a missing picture", {"-i", "none.png"}, 1, "swirlplay: none.png: cannot open: No such file or directory\n"},
      {"a CRAD that is not a number", {"400", "wide"}, 2, "swirlplay: bad CRAD 'wide'; want a number\nusage: swirlplay"},
      {"one number", {"400"}, 2, "swirlplay: give both CANG and CRAD, or neither\nusage: swirlplay"},
      {"a table and numbers", {"--table", "short.dat", "400", "1"}, 2,
       "swirlplay: --table and CANG CRAD exclude each other\nusage: swirlplay"},
      {"a negative number before --", {"-400", "1.5"}, 2,
       "swirlplay: '-400': put -- before a negative number\nusage: swirlplay"},
      {"a frame rate out of range", {"--fps", "2000"}, 2,
       "swirlplay: --fps 2000 is out of range; want 0 to 1000\nusage: swirlplay"},
      {"a bad frame rate", {"--fps", "fast"}, 2, "swirlplay: bad --fps 'fast'; want 0 to 1000\nusage: swirlplay"},
      {"a negative scale", {"--scale", "-1"}, 2, "swirlplay: --scale -1 is out of range; want 1 to 16\nusage: swirlplay"},
      {"a negative scale, short", {"-s", "-1", "400", "1.5"}, 2,
       "swirlplay: --scale -1 is out of range; want 1 to 16\nusage: swirlplay"},
      {"a negative scale, abbreviated", {"--sc", "-inf"}, 2,
       "swirlplay: bad --scale '-inf'; want 1 to 16\nusage: swirlplay"},
      {"a negative number after an option's value", {"--scale", "2", "-400", "1.5"}, 2,
       "swirlplay: '-400': put -- before a negative number\nusage: swirlplay"},
      {"a missing table on standard input", {"--table", "-"}, 1,
       "swirlplay: standard input: "},
      {"standard input named twice", {"--table", "-", "--input", "-"}, 2,
       "swirlplay: --table - and --input - both name standard input\nusage: swirlplay"},
      {"a picture cut short", {"-i", "short.bmp"}, 1, "swirlplay: short.bmp: the file ends before the picture does\n"},
      {"a bad --resize", {"--resize", "zoom"}, 2,
       "swirlplay: bad --resize 'zoom'; want fit, fill or stretch\nusage: swirlplay"},
      {"a bad --dither", {"--dither", "floyd"}, 2,
       "swirlplay: bad --dither 'floyd'; want none, ordered or fs\nusage: swirlplay"},
      {"--cang that is not a number", {"--cang", "fast"}, 2, "swirlplay: bad --cang 'fast'; want a number\nusage: swirlplay"},
      {"a negative --cang, as its value", {"--cang", "-400"}, 1, "swirlplay: cannot open a window: "},
      {"--crad and a table", {"--table", "short.dat", "--crad", "2"}, 2,
       "swirlplay: --table and --cang, --crad exclude each other\nusage: swirlplay"},
      {"--cang and numbers", {"--cang", "300", "400", "1"}, 2,
       "swirlplay: --cang, --crad and CANG CRAD: give the parameters once\nusage: swirlplay"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(kSwirlplay, c.args, dir.path(), [full = c.full_stdout] {
      if (full) dup2(open("/dev/full", O_WRONLY | O_CLOEXEC), 1);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      setenv("SDL_VIDEODRIVER", "x11", 1);
    });
    EXPECT_TRUE(r.exited(c.status)) << c.what << ": " << r.err;
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << c.what;
    if (c.status == 1) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": one line, " << r.err;
    }
  }
}

}  // namespace
}  // namespace swirl
