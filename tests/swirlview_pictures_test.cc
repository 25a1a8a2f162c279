// End-to-end runs of the built swirlview on pictures of other sizes and
// formats: files made by ImageMagick from a known pattern, through each
// reader and each way of resizing, checked against the geometry worked out
// here; the light averaged by a reduction; the palette's dithering; and the
// parameters given on the command line, against swirlgen's table file.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "png_file.h"
#include "png_rgb.h"
#include "run_util.h"
#include "view_features.h"
#include "file/table_file.h"

namespace swirl {
namespace {

using testing::read_file;
using testing::run;
using testing::ScratchDir;
using testing::write_file;
using view::Picture;

const std::string kSwirlview = SWIRLVIEW_PATH;
const std::string kSwirlgen = SWIRLGEN_PATH;

// Each pixel its own source: the output is the source as swirlview made it.
void write_identity_table(const std::string& path) {
  Table t{};
  for (int o = 0; o < kEntries; ++o) t[static_cast<std::size_t>(entry_index(o % kWidth, o / kWidth))] = static_cast<std::uint16_t>(o);
  TableBytes b{};
  encode_table(t, b);
  write_file(path, std::string(b.begin(), b.end()));
}

void write_rgb_png(const std::string& path, int width, int height, const std::function<view::Rgb(int, int)>& colour) {
  Picture p;
  p.width = width;
  p.height = height;
  p.color_type = PNG_COLOR_TYPE_RGB;
  p.pixel_bytes = 3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const view::Rgb c = colour(x, y);
      p.pixels.insert(p.pixels.end(), {c.r, c.g, c.b});
    }
  }
  std::string error;
  const auto png = view::encode_png(p, error);
  ASSERT_TRUE(png) << error;
  write_file(path, std::string(png->begin(), png->end()));
}

// The pattern: four columns and two rows of colours, none of them the
// background, so that a flip, a transpose, a shift or a wrong scale shows.
constexpr view::Rgb kRegions[2][4] = {
    {{220, 30, 30}, {30, 200, 60}, {40, 60, 220}, {240, 240, 240}},
    {{230, 220, 40}, {200, 40, 200}, {40, 200, 210}, {128, 128, 128}},
};
constexpr view::Rgb kBackground = {16, 32, 48};

// Where screen pixel (x, y) takes its colour from in a width x height
// source brought to the screen as how says: the source point under the
// pixel's centre, or false in a fitted picture's border.
bool source_point(const std::string& how, int width, int height, int x, int y, double& sx, double& sy) {
  const double by_w = 320.0 / width, by_h = 200.0 / height;
  if (how == "stretch") {
    sx = (x + 0.5) / by_w;
    sy = (y + 0.5) / by_h;
    return true;
  }
  if (how == "fill") {
    const double s = std::max(by_w, by_h);
    sx = (x + 0.5) / s + (width - 320 / s) / 2;
    sy = (y + 0.5) / s + (height - 200 / s) / 2;
    return true;
  }
  const double s = std::min(by_w, by_h);
  const long w = std::lround(width * s), h = std::lround(height * s);
  const long ox = (320 - w) / 2, oy = (200 - h) / 2;
  if (x < ox || x >= ox + w || y < oy || y >= oy + h) return false;
  sx = (x + 0.5 - static_cast<double>(ox)) * width / static_cast<double>(w);
  sy = (y + 0.5 - static_cast<double>(oy)) * height / static_cast<double>(h);
  return true;
}

// The region (0-7) at screen pixel (x, y), or -1 for the border.
int region_at(const std::string& how, int width, int height, int x, int y) {
  double sx = 0, sy = 0;
  if (!source_point(how, width, height, x, y, sx, sy)) return -1;
  const int col = std::clamp(static_cast<int>(sx / (width / 4.0)), 0, 3);
  const int row = std::clamp(static_cast<int>(sy / (height / 2.0)), 0, 1);
  return row * 4 + col;
}

TEST(SwirlviewPictures, EveryFormatFitsFillsAndStretches) {
  const std::string convert = testing::which("convert");
  if (convert.empty()) GTEST_SKIP() << "ImageMagick (convert) is not installed to make the pictures";
  struct Format {
    const char* what;
    std::vector<std::string> convert;  // options, then the output's name ("" for the PNG as written)
    int tolerance;                     // per sample, at a region's inside
    std::string skip = "";
  };
  const std::string no_jpeg = testing::kNoJpeg;
  const std::string no_webp = testing::kNoWebp;
  const std::string no_gif = testing::kNoGif;
  const Format formats[] = {
      {"PNG, 8-bit RGB", {""}, 0},
      {"PNG, indexed", {"PNG8:in.png"}, 0},
      {"PNG, 16-bit RGB with alpha", {"-depth", "16", "-alpha", "on", "PNG64:in.png"}, 0},
      {"JPEG", {"-quality", "95", "in.jpg"}, 24, no_jpeg},
      {"JPEG, progressive", {"-quality", "95", "-interlace", "JPEG", "in.jpg"}, 24, no_jpeg},
      {"WebP, lossy", {"-quality", "95", "in.webp"}, 24, no_webp},
      {"WebP, lossless", {"-define", "webp:lossless=true", "in.webp"}, 0, no_webp},
      {"BMP, 24 bits", {"BMP3:in.bmp"}, 0},
      {"BMP, 8-bit colour table", {"-type", "palette", "BMP3:in.bmp"}, 0},
      {"BMP, 32 bits with bit fields", {"-alpha", "on", "-define", "bmp:format=bmp4", "BMP:in.bmp"}, 0},
      {"GIF", {"in.gif"}, 0, no_gif},
      {"GIF, interlaced", {"-interlace", "GIF", "in.gif"}, 0, no_gif},
  };
  struct Geometry {
    int width, height;
    const char* how;
  };
  // A wide picture is halved (an average of whole pixels) or cut; a tall
  // one is enlarged (interpolated) on one axis and halved on the other.
  const Geometry geometries[] = {
      {640, 200, "fit"}, {640, 200, "fill"}, {640, 200, "stretch"},
      {160, 400, "fit"}, {160, 400, "fill"}, {160, 400, "stretch"},
  };
  ScratchDir dir;
  write_identity_table(dir / "vorl.dat");
  for (const Format& f : formats) {
    if (!f.skip.empty()) {
      std::printf("[ SKIPPED  ] %s: %s\n", f.what, f.skip.c_str());
      continue;
    }
    for (const Geometry& g : geometries) {
      const std::string row = std::string(f.what) + ", " + std::to_string(g.width) + " x " +
                              std::to_string(g.height) + ", " + g.how;
      write_rgb_png(dir / "pattern.png", g.width, g.height, [&g](int x, int y) {
        return kRegions[y / (g.height / 2)][x / (g.width / 4)];
      });
      std::string input = "pattern.png";
      if (!f.convert.front().empty()) {
        std::vector<std::string> args = {"pattern.png"};
        args.insert(args.end(), f.convert.begin(), f.convert.end());
        const auto made = run(convert, args, dir.path());
        ASSERT_TRUE(made.exited(0)) << row << ": convert: " << made.err;
        input = f.convert.back().substr(f.convert.back().find(':') + 1);
      }
      const auto r = run(kSwirlview, {"-i", input, "--resize", g.how, "-b", "102030", "-o", "out.png"}, dir.path());
      ASSERT_TRUE(r.exited(0)) << row << ": " << r.err;
      const testing::Rgb8 out = testing::read_rgb(dir / "out.png");
      ASSERT_EQ(out.width, kWidth) << row;
      ASSERT_EQ(out.height, kHeight) << row;
      // Every pixel whose neighbours 3 pixels away lie in its own region,
      // on the screen or beyond its edge (where a cut picture goes on).
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const int region = region_at(g.how, g.width, g.height, x, y);
          bool inside = true;
          for (const auto& [dx, dy] : {std::pair{-3, 0}, {3, 0}, {0, -3}, {0, 3}}) {
            inside = inside && region_at(g.how, g.width, g.height, x + dx, y + dy) == region;
          }
          if (!inside) continue;
          const view::Rgb want = region < 0 ? kBackground : kRegions[region / 4][region % 4];
          const unsigned char* got = &out.pixels[3 * (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x))];
          const int tolerance = region < 0 ? 0 : f.tolerance;
          const bool near = std::abs(got[0] - want.r) <= tolerance && std::abs(got[1] - want.g) <= tolerance &&
                            std::abs(got[2] - want.b) <= tolerance;
          if (!near) {
            ADD_FAILURE() << row << ": pixel " << x << ", " << y << " is " << int{got[0]} << "," << int{got[1]}
                          << "," << int{got[2]} << "; want " << int{want.r} << "," << int{want.g} << ","
                          << int{want.b} << (region < 0 ? " (the border)" : "");
            y = kHeight;  // one failure a row
            break;
          }
        }
      }
    }
  }
}

// sRGB's encoding of a linear light level, to 8 bits.
int srgb8(double linear) {
  const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(255 * v));
}

// Black and white pixels in a checkerboard, halved: every screen pixel
// covers two of each and shows half the light, which sRGB encodes as 188.
// Averaged as encoded it would be 128; sampled rather than averaged, black
// or white.
TEST(SwirlviewPictures, AReductionAveragesTheLight) {
  ScratchDir dir;
  write_identity_table(dir / "vorl.dat");
  struct Row {
    const char* what;
    int width, height;
    const char* how;
  };
  const Row rows[] = {
      {"halved", 640, 400, "fit"},
      {"a third across, halved down", 960, 400, "stretch"},
  };
  for (const Row& row : rows) {
    write_rgb_png(dir / "checks.png", row.width, row.height, [](int x, int y) {
      const std::uint8_t v = (x + y) % 2 == 0 ? 255 : 0;
      return view::Rgb{v, v, v};
    });
    const auto r = run(kSwirlview, {"-i", "checks.png", "--resize", row.how, "-o", "out.png"}, dir.path());
    ASSERT_TRUE(r.exited(0)) << row.what << ": " << r.err;
    const testing::Rgb8 out = testing::read_rgb(dir / "out.png");
    ASSERT_EQ(out.width, kWidth) << row.what;
    // A third across covers one and a half of one colour and one and a
    // half of the other on each row; halved down, the rows pair up.
    const int want = srgb8(0.5);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
      if (out.pixels[i] != want) {
        ADD_FAILURE() << row.what << ": sample " << i << " is " << int{out.pixels[i]} << "; want " << want;
        break;
      }
    }
  }
}

// A smooth picture of far more than 256 colours: each dithering gives a
// palette of at most 256 colours and says so; the three differ; and over
// each 8 x 8 block the dithered ones keep the source's mean colour closer
// than the undithered one does.
TEST(SwirlviewPictures, DitheringChoosesHowThePaletteIsReached) {
#ifndef SWIRL_HAVE_IMAGEQUANT
  GTEST_SKIP() << "swirlview was built without libimagequant";
#else
  ScratchDir dir;
  write_identity_table(dir / "vorl.dat");
  const auto colour = [](int x, int y) {
    return view::Rgb{static_cast<std::uint8_t>(x * 255 / 639), static_cast<std::uint8_t>(y * 255 / 399),
                     static_cast<std::uint8_t>((x + y) * 255 / 1038)};
  };
  write_rgb_png(dir / "smooth.png", 640, 400, colour);
  // The source as the screen holds it: each 2 x 2 block averaged in linear
  // light, as the reduction does, then the 8 x 8 blocks' means.
  const auto block_error = [](const testing::Rgb8& got, const testing::Rgb8& want) {
    double total = 0;
    for (int by = 0; by < kHeight; by += 8) {
      for (int bx = 0; bx < kWidth; bx += 8) {
        for (int c = 0; c < 3; ++c) {
          double g = 0, w = 0;
          for (int y = by; y < by + 8; ++y) {
            for (int x = bx; x < bx + 8; ++x) {
              const std::size_t i = 3 * (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) +
                                    static_cast<std::size_t>(c);
              g += got.pixels[i];
              w += want.pixels[i];
            }
          }
          total += std::fabs(g - w) / 64;
        }
      }
    }
    return total;
  };
  const auto r0 = run(kSwirlview, {"-i", "smooth.png", "--dither", "none", "-o", "none.png"}, dir.path());
  ASSERT_TRUE(r0.exited(0)) << r0.err;
  // The reference: the same reduction kept exact, from a picture already
  // at the screen's size (a 320 x 200 PNG is taken as it is).
  write_rgb_png(dir / "small.png", kWidth, kHeight, [&colour](int x, int y) {
    const auto lin = [](int v) { const double e = v / 255.0; return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4); };
    std::array<double, 3> sum{};
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) {
        const view::Rgb c = colour(2 * x + dx, 2 * y + dy);
        sum[0] += lin(c.r) / 4, sum[1] += lin(c.g) / 4, sum[2] += lin(c.b) / 4;
      }
    }
    return view::Rgb{static_cast<std::uint8_t>(srgb8(sum[0])), static_cast<std::uint8_t>(srgb8(sum[1])),
                     static_cast<std::uint8_t>(srgb8(sum[2]))};
  });
  ASSERT_TRUE(run(kSwirlview, {"-i", "small.png", "-o", "exact.png"}, dir.path()).exited(0));
  const testing::Rgb8 exact = testing::read_rgb(dir / "exact.png");
  const testing::Rgb8 none = testing::read_rgb(dir / "none.png");
  const double none_error = block_error(none, exact);
  EXPECT_NE(r0.err.find("colours reduced to"), std::string::npos) << r0.err;
  for (const char* how : {"ordered", "fs"}) {
    const std::string name = std::string(how) + ".png";
    const auto r = run(kSwirlview, {"-i", "smooth.png", "--dither", how, "-o", name}, dir.path());
    ASSERT_TRUE(r.exited(0)) << how << ": " << r.err;
    EXPECT_NE(r.err.find("colours reduced to"), std::string::npos) << how << ": " << r.err;
    const testing::Rgb8 got = testing::read_rgb(dir / name);
    EXPECT_NE(testing::first_difference(got, none), "") << how << ": the same as --dither none";
    EXPECT_LT(block_error(got, exact), none_error) << how;
    std::string error;
    const auto pic = view::read_png_file(dir / name, kWidth, kHeight, error);
    ASSERT_TRUE(pic) << error;
    EXPECT_EQ(pic->color_type, PNG_COLOR_TYPE_PALETTE) << how;
    EXPECT_LE(pic->palette.size(), 256u) << how;
  }
#endif
}

// The largest picture read, 4096 x 4096 in the widest PNG form (16-bit
// RGBA, 8 bytes a pixel), is read and reduced within 320 MiB of address
// space: its 128 MiB of samples, 64 MiB of RGBA, and the libraries. One
// pixel more a row is refused (the table of bad inputs).
TEST(SwirlviewPictures, TheLargestPictureFitsItsMemory) {
  const std::string convert = testing::which("convert");
  if (convert.empty()) GTEST_SKIP() << "ImageMagick (convert) is not installed to make the picture";
  ScratchDir dir;
  write_identity_table(dir / "vorl.dat");
  ASSERT_TRUE(run(convert, {"-size", "4096x4096", "xc:#3366cc", "-depth", "16", "-alpha", "on", "PNG64:big.png"},
                  dir.path())
                  .exited(0));
  const auto r = run(kSwirlview, {"-i", "big.png", "-o", "out.png"}, dir.path(), [] {
#if !defined(__SANITIZE_ADDRESS__)  // AddressSanitizer cannot run under an address-space limit
    const struct rlimit lim = {320u << 20, 320u << 20};
    setrlimit(RLIMIT_AS, &lim);
#endif
  });
  ASSERT_TRUE(r.exited(0)) << r.err;
  const testing::Rgb8 out = testing::read_rgb(dir / "out.png");
  ASSERT_EQ(out.width, kWidth);
  const auto centre = out.pixels.begin() + 3 * (100 * kWidth + 160);
  EXPECT_EQ((std::vector<unsigned char>(centre, centre + 3)), (std::vector<unsigned char>{0x33, 0x66, 0xcc}));
}

// --cang and --crad: the table of swirlgen's run with the same text, read
// the same way, the other's default where one is missing; and no table file
// written.
TEST(SwirlviewPictures, ParametersGiveSwirlgensTable) {
  struct Row {
    const char* what;
    std::vector<std::string> swirlgen;
    std::vector<std::string> swirlview;
  };
  const Row rows[] = {
      {"both", {"300", "4"}, {"--cang", "300", "--crad", "4"}},
      {"cang alone", {"250", "1.5"}, {"--cang", "250"}},
      {"crad alone", {"400", "7.25"}, {"--crad=7.25"}},
      {"negative, as the option's value", {"-500", "2"}, {"--cang", "-500", "--crad", "2"}},
      {"trailing text and a hexadecimal form", {"800x", "0x1.8p1"}, {"--cang", "800x", "--crad", "0x1.8p1"}},
  };
  for (const Row& row : rows) {
    ScratchDir gen, view;
    ASSERT_TRUE(run(kSwirlgen, row.swirlgen, gen.path()).exited(0)) << row.what;
    const auto want = run(kSwirlview, {"-o", "want.png"}, gen.path());
    ASSERT_TRUE(want.exited(0)) << row.what << ": " << want.err;
    std::vector<std::string> args = row.swirlview;
    args.insert(args.end(), {"-o", "got.png"});
    const auto got = run(kSwirlview, args, view.path());
    ASSERT_TRUE(got.exited(0)) << row.what << ": " << got.err;
    EXPECT_EQ(got.err, "") << row.what;
    EXPECT_TRUE(testing::same_bytes(read_file(view / "got.png"), read_file(gen / "want.png"))) << row.what;
    EXPECT_EQ(view.names(), std::vector<std::string>{"got.png"}) << row.what << ": only the picture is written";
  }
}

}  // namespace
}  // namespace swirl
