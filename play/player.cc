// The player: frames, the parameters and the table, the animation, and
// saving the table and the screen.
#include "player.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "png_file.h"
#include "render.h"
#include "table.h"

namespace swirl::play {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The animation's waves: cang swings by half its value, crad by 8 pixels,
// over 700 and 450 frames (10 s and 6.4 s at 70 frames a second), so that
// the two rarely meet at the same point and the picture keeps changing.
constexpr double kCangSwing = 0.5, kCangPeriod = 700.0;
constexpr double kCradSwing = 8.0, kCradPeriod = 450.0;

// The table into a FIFO at path, where someone reads it: the window must not
// wait in open for a reader that may never come. Returns the error's line.
std::optional<std::string> write_table_into_fifo(const view::Table& table, const char* path) {
  const int fd = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    return std::string(path) + ": open: " + std::strerror(err) + (err == ENXIO ? " (a FIFO nobody reads)" : "");
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::vector<std::uint8_t> bytes(SWIRL_FILE_BYTES);
  swirl_encode(table.data(), bytes.data());
  int err = swirl_write_all(fd, bytes.data(), bytes.size());
  const char* step = "write";
  if (close(fd) != 0 && err == 0 && errno != EINTR) {
    err = errno;
    step = "close";
  }
  if (err != 0) return std::string(path) + ": " + step + ": " + std::strerror(err);
  return std::nullopt;
}

}  // namespace

Player::Player(view::Picture source, std::vector<std::uint8_t> background, const Params& params)
    : source_(std::move(source)), background_(std::move(background)), params_(params) {
  restore();
  next_ = screen_;
  auto table = std::make_unique<Table>();
  fault_ = view::make_table(params, *table);
  if (fault_ == SWIRL_FAULT_NONE) {
    table_ = std::move(table);
    table_params_ = params;
  }
}

Player::Player(view::Picture source, std::vector<std::uint8_t> background, const Table& table, std::string name)
    : source_(std::move(source)), background_(std::move(background)), table_(std::make_unique<Table>(table)),
      table_name_(std::move(name)) {
  restore();
  next_ = screen_;
}

double Player::twisted(double cang, double next) {
  if (cang != 0.0 && std::isfinite(cang)) return next;
  return std::isnan(cang) ? 400.0 : std::copysign(400.0, cang);
}

Params Player::wave(long k) const {
  const double t = 2.0 * kPi * static_cast<double>(k);
  return {params_.cang * (1.0 + kCangSwing * std::sin(t / kCangPeriod)),
          params_.crad + kCradSwing * std::sin(t / kCradPeriod)};
}

void Player::step() {
  if (animated_) {
    if (ready_) {
      show_next();
    } else {
      owed_ = true;
    }
    return;
  }
  if (table_ == nullptr) return;
  view::apply_table_into(*table_, screen_, background_, next_);
  std::swap(screen_, next_);
  ++frame_;
  ++frames_made_;
}

void Player::restore() {
  screen_ = source_;
  frame_ = 0;
  if (animated_) animate(true);
}

void Player::ask(const Params& p) {
  asked_ = worker_.request(p);
  settled_ = false;
}

void Player::change(const Params& p) {
  params_ = p;
  table_name_.clear();
  if (!animated_) ask(p);  // the animation takes them up at its next frame
}

void Player::animate(bool on) {
  animated_ = on;
  table_name_.clear();
  if (on) frame_ = 0;
  ready_.reset();
  shown_ = false;
  next_k_ = 0;
  // Animated, the first frame is shown as soon as its table is ready, even
  // paused; still again, the keys' own table takes over.
  owed_ = on;
  ask(on ? wave(0) : params_);
  mode_start_ = asked_;
}

void Player::show_next() {
  TableWorker::Result r = std::move(*ready_);
  ready_.reset();
  owed_ = false;
  shown_ = true;
  shown_params_ = r.params;
  fault_ = r.fault;
  if (r.fault == SWIRL_FAULT_NONE) {
    // The table of this frame alone on the source: no frame feeds on the last.
    table_ = std::move(r.table);
    table_params_ = r.params;
    view::apply_table_into(*table_, source_, background_, screen_);
  }
  frame_ = next_k_;
  ++frames_made_;
  ask(wave(++next_k_));  // computed while this frame is on the screen
}

bool Player::poll() {
  auto r = worker_.take();
  if (!r) return false;
  seconds_sum_ += r->seconds;
  ++seconds_count_;
  last_seconds_ = r->seconds;
  // A result from before the animation started or stopped belongs to the
  // other mode.
  if (r->id < mode_start_) return false;
  bool changed = false;
  if (animated_) {
    if (r->id == asked_) {
      settled_ = true;
      ready_ = std::move(r);
      if (owed_) {
        show_next();
        changed = true;
      }
    }
  } else {
    // A result for parameters since changed again is still the nearer
    // table; a fault counts only for the parameters shown.
    const bool current = r->id == asked_;
    if (r->fault == SWIRL_FAULT_NONE) {
      table_ = std::move(r->table);
      table_params_ = r->params;
    }
    if (current) {
      fault_ = r->fault;
      settled_ = true;
    }
    changed = true;
  }
  if (save_waiting_ && shown_table_known()) {
    save_waiting_ = false;
    saved_ = save_now();
  }
  return changed;
}

bool Player::shown_table_known() const { return animated_ ? shown_ : settled_; }

std::optional<Player::Saved> Player::save_table() {
  if (!shown_table_known()) {
    save_waiting_ = true;
    return std::nullopt;
  }
  return save_now();
}

std::optional<Player::Saved> Player::take_saved() {
  std::optional<Saved> s = std::move(saved_);
  saved_.reset();
  return s;
}

Player::Saved Player::save_now() {
  if (fault_ != SWIRL_FAULT_NONE || table_ == nullptr) {
    return {false, std::string("vorl.dat: save: no table (") + swirl_fault_name(fault_) + ")"};
  }
  struct stat st;
  const bool fifo = stat(view::kTableFileName, &st) == 0 && S_ISFIFO(st.st_mode);
  const auto err = fifo ? write_table_into_fifo(*table_, view::kTableFileName)
                        : view::write_table_file(*table_, view::kTableFileName);
  if (err) return {false, *err};
  if (!table_name_.empty()) return {true, "saved vorl.dat (the table read from " + table_name_ + ")"};
  char line[128];
  std::snprintf(line, sizeof line, "saved vorl.dat (cang %.17g, crad %.17g)", table_params_.cang, table_params_.crad);
  return {true, line};
}

Player::Saved Player::save_screen() {
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "swirlplay-%04d.png", n);
    struct stat st;
    if (lstat(name, &st) == 0 || errno != ENOENT) continue;
    if (const auto err = view::write_png_file(screen_, name)) return {false, *err};
    return {true, std::string("saved ") + name};
  }
  return {false, "swirlplay-9999.png: save: every number up to 9999 is taken"};
}

double Player::take_table_seconds() {
  const double s = seconds_count_ > 0 ? seconds_sum_ / seconds_count_ : last_seconds_;
  seconds_sum_ = 0.0;
  seconds_count_ = 0;
  return s;
}

}  // namespace swirl::play
