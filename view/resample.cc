// Resampling: the geometry of fit, fill and stretch as a source interval on
// each axis, the weights of each screen pixel's source pixels on that axis,
// and the two axes applied one after the other to sRGB samples decoded to
// linear light, composited over the background there.
#include "resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace swirl::view {

namespace {

double to_linear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

std::uint8_t to_srgb8(double lin) {
  lin = std::clamp(lin, 0.0, 1.0);
  const double v = lin <= 0.0031308 ? lin * 12.92 : 1.055 * std::pow(lin, 1 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(v * 255.0));
}

const std::array<float, 256>& linear_table() {
  static const std::array<float, 256> t = [] {
    std::array<float, 256> a{};
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<float>(to_linear(static_cast<double>(i) / 255.0));
    return a;
  }();
  return t;
}

double catmull_rom(double t) {
  t = std::fabs(t);
  if (t < 1) return (1.5 * t - 2.5) * t * t + 1;
  if (t < 2) return ((-0.5 * t + 2.5) * t - 4) * t + 2;
  return 0;
}

// One screen pixel's source pixels on an axis, with their weights (summing
// to 1).
using Taps = std::vector<std::pair<int, float>>;

// The taps of the n screen pixels that show the source interval [s0, s0 +
// length) of an axis of size source pixels.
std::vector<Taps> axis_taps(int n, double s0, double length, int size) {
  std::vector<Taps> taps(static_cast<std::size_t>(n));
  const double scale = length / n;  // source pixels a screen pixel
  for (int i = 0; i < n; ++i) {
    Taps& t = taps[static_cast<std::size_t>(i)];
    std::vector<double> w;
    if (scale > 1) {
      // The area the screen pixel covers: each source pixel by its overlap.
      const double a = s0 + i * scale, b = a + scale;
      for (int j = static_cast<int>(std::floor(a)); j < static_cast<int>(std::ceil(b)); ++j) {
        const double overlap = std::min(b, j + 1.0) - std::max(a, static_cast<double>(j));
        if (overlap > 0) t.emplace_back(std::clamp(j, 0, size - 1), 0.0f), w.push_back(overlap);
      }
    } else {
      // The cubic about the screen pixel's centre, in source pixels whose
      // centres are at j + 1/2; beyond the edge the edge pixel repeats.
      const double x = s0 + (i + 0.5) * scale - 0.5;
      const int j0 = static_cast<int>(std::floor(x)) - 1;
      for (int j = j0; j < j0 + 4; ++j) {
        const double c = catmull_rom(x - j);
        if (c != 0) t.emplace_back(std::clamp(j, 0, size - 1), 0.0f), w.push_back(c);
      }
    }
    double sum = 0;
    for (const double v : w) sum += v;
    for (std::size_t k = 0; k < w.size(); ++k) t[k].second = static_cast<float>(w[k] / sum);
  }
  return taps;
}

// Where the picture lands on the screen and which part of it shows: the
// screen rectangle (x, y, w, h) and the source interval on each axis.
struct Placement {
  int x = 0, y = 0, w = 0, h = 0;
  double sx = 0, sy = 0, sw = 0, sh = 0;
};

Placement place(int pw, int ph, int width, int height, Resize how) {
  Placement p{0, 0, width, height, 0, 0, static_cast<double>(pw), static_cast<double>(ph)};
  const double by_w = static_cast<double>(width) / pw, by_h = static_cast<double>(height) / ph;
  if (how == Resize::fit) {
    const double s = std::min(by_w, by_h);
    p.w = std::clamp(static_cast<int>(std::lround(pw * s)), 1, width);
    p.h = std::clamp(static_cast<int>(std::lround(ph * s)), 1, height);
    p.x = (width - p.w) / 2;
    p.y = (height - p.h) / 2;
  } else if (how == Resize::fill) {
    const double s = std::max(by_w, by_h);
    p.sw = width / s;
    p.sh = height / s;
    p.sx = (pw - p.sw) / 2;
    p.sy = (ph - p.sh) / 2;
  }
  return p;
}

}  // namespace

Resampled resample(const Decoded& picture, int width, int height, Resize how, Rgb background) {
  const auto& lin = linear_table();
  const std::array<float, 3> bg = {lin[background.r], lin[background.g], lin[background.b]};
  const Placement p = place(picture.width, picture.height, width, height, how);
  const std::vector<Taps> across = axis_taps(p.w, p.sx, p.sw, picture.width);
  const std::vector<Taps> down = axis_taps(p.h, p.sy, p.sh, picture.height);

  // Which screen rows each source row feeds, and with what weight, so that
  // the source is read row by row once and only the screen is held.
  std::vector<std::vector<std::pair<int, float>>> feeds(static_cast<std::size_t>(picture.height));
  for (int j = 0; j < p.h; ++j) {
    for (const auto& [row, weight] : down[static_cast<std::size_t>(j)]) {
      feeds[static_cast<std::size_t>(row)].emplace_back(j, weight);
    }
  }
  const std::size_t w = static_cast<std::size_t>(p.w), pw = static_cast<std::size_t>(picture.width);
  std::vector<float> sum(w * static_cast<std::size_t>(p.h) * 3, 0.0f);
  std::vector<float> source(pw * 3), across_row(w * 3);
  for (int y = 0; y < picture.height; ++y) {
    const auto& to = feeds[static_cast<std::size_t>(y)];
    if (to.empty()) continue;
    const std::uint8_t* px = &picture.rgba[static_cast<std::size_t>(y) * pw * 4];
    for (std::size_t x = 0; x < pw; ++x, px += 4) {
      const float a = px[3] / 255.0f;
      for (std::size_t c = 0; c < 3; ++c) source[3 * x + c] = a * lin[px[c]] + (1 - a) * bg[c];
    }
    for (std::size_t i = 0; i < w; ++i) {
      float v[3] = {0, 0, 0};
      for (const auto& [col, weight] : across[i]) {
        for (std::size_t c = 0; c < 3; ++c) v[c] += weight * source[3 * static_cast<std::size_t>(col) + c];
      }
      for (std::size_t c = 0; c < 3; ++c) across_row[3 * i + c] = v[c];
    }
    for (const auto& [j, weight] : to) {
      float* s = &sum[static_cast<std::size_t>(j) * w * 3];
      for (std::size_t k = 0; k < w * 3; ++k) s[k] += weight * across_row[k];
    }
  }

  Resampled out;
  out.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background);
  out.border = p.w < width || p.h < height;
  for (int j = 0; j < p.h; ++j) {
    for (int i = 0; i < p.w; ++i) {
      const float* s = &sum[(static_cast<std::size_t>(j) * w + static_cast<std::size_t>(i)) * 3];
      out.rgb[static_cast<std::size_t>(p.y + j) * static_cast<std::size_t>(width) + static_cast<std::size_t>(p.x + i)] =
          {to_srgb8(s[0]), to_srgb8(s[1]), to_srgb8(s[2])};
    }
  }
  return out;
}

}  // namespace swirl::view
