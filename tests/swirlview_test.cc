// End-to-end runs of the built swirlview: the pixels it writes, checked
// exactly against the table, for grey, indexed and colour pictures, and the
// errors that must leave everything unwritten.
#include <gtest/gtest.h>
#include <png.h>

#include "png_file.h"
#include "run_util.h"
#include "table.h"
#include "table_file.h"

namespace swirl {
namespace {

using testing::read_file;
using testing::run;
using testing::ScratchDir;
using testing::write_file;
using view::Picture;

const std::string kSwirlview = SWIRLVIEW_PATH;
const std::string kSwirlgen = SWIRLGEN_PATH;

// A table with a twist and off-screen entries, written where a run finds it.
const Table& sample_table() {
  static const Table t = [] {
    Table table{};
    make_table(Params{300.0, 4.0}, table);
    return table;
  }();
  return t;
}

void write_table(const std::string& path, const Table& table) {
  TableBytes b{};
  encode_table(table, b);
  write_file(path, std::string(b.begin(), b.end()));
}

// The entry for the destination pixel at picture offset o.
int entry_at(const Table& t, int o) { return t[static_cast<std::size_t>(entry_index(o % kWidth, o / kWidth))]; }

void write_png(const std::string& path, const Picture& pic) {
  std::string error;
  const auto png = view::encode_png(pic, error);
  ASSERT_TRUE(png) << error;
  write_file(path, std::string(png->begin(), png->end()));
}

Picture read_png(const std::string& path, int width = kWidth, int height = kHeight) {
  std::string error;
  auto pic = view::read_png(path, width, height, error);
  EXPECT_TRUE(pic) << path << ": " << error;
  return pic ? *pic : Picture{};
}

// 16-bit grey, each pixel's value its own offset: the result shows the
// table's entries directly.
Picture offset_picture() {
  Picture p;
  p.width = kWidth;
  p.height = kHeight;
  p.color_type = PNG_COLOR_TYPE_GRAY;
  p.bit_depth = 16;
  p.pixel_bytes = 2;
  p.pixels.resize(2u * kEntries);
  for (int o = 0; o < kEntries; ++o) {
    p.pixels[2 * static_cast<std::size_t>(o)] = static_cast<std::uint8_t>(o >> 8);
    p.pixels[2 * static_cast<std::size_t>(o) + 1] = static_cast<std::uint8_t>(o & 0xFF);
  }
  return p;
}

int gray16(const Picture& p, int o) {
  return p.pixels[2 * static_cast<std::size_t>(o)] << 8 | p.pixels[2 * static_cast<std::size_t>(o) + 1];
}

TEST(Swirlview, PixelsComeFromTheTableAndTheMarkerIsBackground) {
  ScratchDir dir;
  write_table(dir / "vorl.dat", sample_table());
  write_png(dir / "src.png", offset_picture());
  const auto r = run(kSwirlview, {"--input", "src.png", "--background", "ffffff"}, dir.path());
  ASSERT_TRUE(r.exited(0)) << r.err;
  const Picture out = read_png(dir / "swirl.png");
  EXPECT_EQ(out.color_type, PNG_COLOR_TYPE_GRAY);
  EXPECT_EQ(out.bit_depth, 16);
  int marked = 0;
  for (int o = 0; o < kEntries; ++o) {
    const int e = entry_at(sample_table(), o);
    marked += e == kOffscreen;
    ASSERT_EQ(gray16(out, o), e == kOffscreen ? 0xFFFF : e) << "destination offset " << o;
  }
  EXPECT_GT(marked, 0) << "the fixture should exercise the marker";
}

TEST(Swirlview, IterationsComposeTheTable) {
  ScratchDir dir;
  write_table(dir / "vorl.dat", sample_table());
  write_png(dir / "src.png", offset_picture());
  const auto r = run(kSwirlview, {"-i", "src.png", "-b", "FFFFFF", "-k", "3", "-o", "k3.png"}, dir.path());
  ASSERT_TRUE(r.exited(0)) << r.err;
  const Picture out = read_png(dir / "k3.png");
  for (int o = 0; o < kEntries; ++o) {
    int c = o;  // follow the table back three times; the marker absorbs
    for (int k = 0; k < 3 && c != kOffscreen; ++k) c = entry_at(sample_table(), c);
    ASSERT_EQ(gray16(out, o), c == kOffscreen ? 0xFFFF : c) << "destination offset " << o;
  }
  // --frames writes each iteration as a numbered picture.
  const auto f = run(kSwirlview, {"-i", "src.png", "-b", "FFFFFF", "--frames", "3", "-o", "f.png"}, dir.path());
  ASSERT_TRUE(f.exited(0)) << f.err;
  EXPECT_EQ(read_file(dir / "f-0003.png"), read_file(dir / "k3.png"));
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"f-0001.png", "f-0002.png", "f-0003.png", "k3.png", "src.png", "vorl.dat"}));
}

TEST(Swirlview, IndexedPicturesKeepPaletteAndIndices) {
  struct Case {
    const char* what;
    int bit_depth;
    const char* background;
    int background_index;  // where the background must land in the palette
  };
  const Case cases[] = {
      {"4-bit, background already in the palette", 4, "000000", 0},
      {"8-bit, background added to the palette", 8, "ff00ff", 16},
  };
  for (const Case& c : cases) {
    Picture src;
    src.width = kWidth;
    src.height = kHeight;
    src.color_type = PNG_COLOR_TYPE_PALETTE;
    src.bit_depth = c.bit_depth;
    for (int i = 0; i < 16; ++i) {
      src.palette.push_back({static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 8), 7});
    }
    src.palette[0] = {0, 0, 0};
    src.pixels.resize(kEntries);
    for (int o = 0; o < kEntries; ++o)
      src.pixels[static_cast<std::size_t>(o)] = static_cast<std::uint8_t>((o % kWidth + 3 * (o / kWidth)) % 15 + 1);
    ScratchDir dir;
    write_table(dir / "vorl.dat", sample_table());
    write_png(dir / "src.png", src);
    const auto r = run(kSwirlview, {"-i", "src.png", "-b", c.background}, dir.path());
    ASSERT_TRUE(r.exited(0)) << c.what << ": " << r.err;
    const Picture out = read_png(dir / "swirl.png");
    EXPECT_EQ(out.color_type, PNG_COLOR_TYPE_PALETTE) << c.what;
    EXPECT_EQ(out.bit_depth, c.bit_depth) << c.what;
    ASSERT_GE(out.palette.size(), src.palette.size()) << c.what;
    EXPECT_TRUE(std::equal(src.palette.begin(), src.palette.end(), out.palette.begin())) << c.what;
    for (int o = 0; o < kEntries; ++o) {
      const int e = entry_at(sample_table(), o);
      const int want = e == kOffscreen ? c.background_index : src.pixels[static_cast<std::size_t>(e)];
      ASSERT_EQ(out.pixels[static_cast<std::size_t>(o)], want) << c.what << ": destination offset " << o;
    }
  }
}

TEST(Swirlview, ScaledSideBySide) {
  ScratchDir dir;
  write_table(dir / "vorl.dat", sample_table());
  const auto r = run(kSwirlview, {"--scale", "2", "--side-by-side"}, dir.path());
  ASSERT_TRUE(r.exited(0)) << r.err;
  const Picture view = read_png(dir / "swirl.png", 4 * kWidth, 2 * kHeight);
  const auto d = run(kSwirlview, {"-o", "card.png", "--frames", "1"}, dir.path());  // the result alone
  ASSERT_TRUE(d.exited(0)) << d.err;
  const Picture result = read_png(dir / "card-0001.png");
  for (int y = 0; y < 2 * kHeight; y += 7) {
    for (int x = 0; x < 2 * kWidth; x += 5) {
      ASSERT_EQ(*view.at(2 * kWidth + x, y), *result.at(x / 2, y / 2)) << "right half at " << x << "," << y;
    }
  }
}

TEST(Swirlview, BadInputsWriteNothing) {
  Picture small = offset_picture();
  small.width = 160;
  small.pixels.resize(2u * 160 * kHeight);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::function<void(const ScratchDir&)> setup;
    int status;
    std::string message;  // the start of standard error
  };
  const auto good_table = [](const ScratchDir& d) { write_table(d / "vorl.dat", sample_table()); };
  const Case cases[] = {
      {"short table",
       {},
       [](const ScratchDir& d) { write_file(d / "vorl.dat", std::string(1000, '\0')); },
       1,
       "swirlview: vorl.dat: 1000 bytes; a table is exactly 128000\n"},
      {"long table",
       {},
       [](const ScratchDir& d) { write_file(d / "vorl.dat", std::string(128001, '\0')); },
       1,
       "swirlview: vorl.dat: more than 128000 bytes; a table is exactly 128000\n"},
      {"entry 64001",
       {},
       [](const ScratchDir& d) {
         Table t = sample_table();
         t[static_cast<std::size_t>(entry_index(5, 7))] = 64001;
         write_table(d / "vorl.dat", t);
       },
       1,
       "swirlview: vorl.dat: entry 16561 (column 5, row 7) is 64001; entries are at most 64000\n"},
      {"missing table", {"other.dat"}, good_table, 1, "swirlview: other.dat: cannot open: No such file or directory\n"},
      {"wrong picture size",
       {"-i", "small.png"},
       [&](const ScratchDir& d) {
         good_table(d);
         write_png(d / "small.png", small);
       },
       1,
       "swirlview: small.png: the picture is 160 x 200, not 320 x 200\n"},
      {"not a PNG", {"-i", "vorl.dat"}, good_table, 1, "swirlview: vorl.dat: not a PNG file\n"},
      {"unknown option", {"--swirl"}, good_table, 2, "swirlview: unknown option '--swirl'\nusage: swirlview"},
      {"bad scale", {"--scale", "0"}, good_table, 2, "swirlview: bad scale '0'; want 1 to 16\nusage: swirlview"},
      {"missing value", {"--output"}, good_table, 2, "swirlview: option '--output' needs a value\nusage: swirlview"},
      {"bad colour", {"-b", "12345g"}, good_table, 2, "swirlview: bad colour '12345g'; want RRGGBB\nusage: swirlview"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    c.setup(dir);
    const auto before = dir.names();
    const auto r = run(kSwirlview, c.args, dir.path());
    EXPECT_TRUE(r.exited(c.status)) << c.what << ": " << r.err;
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << c.what;
    EXPECT_EQ(dir.names(), before) << c.what << ": nothing may be written";
  }
}

TEST(Swirlview, AfterSwirlgenWithNoArguments) {
  ScratchDir dir;
  ASSERT_TRUE(run(kSwirlgen, {}, dir.path()).exited(0));
  const auto r = run(kSwirlview, {}, dir.path());
  ASSERT_TRUE(r.exited(0)) << r.err;
  EXPECT_EQ(r.out, "");
  const Picture out = read_png(dir / "swirl.png");
  EXPECT_EQ(out.width, kWidth);
  EXPECT_EQ(out.height, kHeight);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"swirl.png", "vorl.dat"}));
}

}  // namespace
}  // namespace swirl
