// End-to-end runs of the built swirlview: the pixels it writes, checked
// exactly against the table, for grey, indexed and colour pictures, and the
// errors that must leave everything unwritten.
#include <gtest/gtest.h>
#include <png.h>
#include <pty.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "crafted_pictures.h"
#include "png_file.h"
#include "png_rgb.h"
#include "render.h"
#include "run_util.h"
#include "view_features.h"
#include "swirl/fast/fast_table.h"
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
  const auto pic = view::read_png_file(path, width, height, error);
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

// A PNG chunk: length, type, data, and the CRC of type and data.
std::string chunk(const char* type, const std::string& data) {
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  const std::string body = std::string(type, 4) + data;
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return be32(static_cast<std::uint32_t>(data.size())) + body + be32(static_cast<std::uint32_t>(crc));
}

// The signature and header of a 320 x 200 grey picture, then a tEXt chunk
// that declares 0x7fffffff bytes and holds three: 44 bytes in all.
std::string tiny_hostile_png() {
  const std::string header{0, 0, 0x01, 0x40, 0, 0, 0, static_cast<char>(200), 8, 0, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + std::string("\x7f\xff\xff\xff", 4) + "tEXtabc";
}

// An 8-bit indexed 320 x 200 picture whose palette has colours entries
// while the pixel at (5, 7) is index colours, one beyond it; written by
// hand, since libpng refuses to write such a file.
std::string index_beyond_palette_png(int colours) {
  const std::string header{0, 0, 0x01, 0x40, 0, 0, 0, static_cast<char>(200), 8, 3, 0, 0, 0};
  std::string palette;
  for (int i = 0; i < colours; ++i) palette += {static_cast<char>(i * 16), static_cast<char>(255 - i * 8), 7};
  std::string rows;
  for (int y = 0; y < kHeight; ++y) {
    rows += '\0';  // no filter
    for (int x = 0; x < kWidth; ++x) rows += static_cast<char>(x == 5 && y == 7 ? colours : (x + y) % colours);
  }
  std::string z(compressBound(rows.size()), '\0');
  uLongf size = z.size();
  compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(rows.data()), rows.size());
  z.resize(size);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("PLTE", palette) + chunk("IDAT", z) +
         chunk("IEND", "");
}

// The chunks of a PNG file, in order, as type and data.
std::vector<std::pair<std::string, std::string>> chunks_of(const std::string& png) {
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t i = 8; i + 12 <= png.size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(png.data() + i);
    const std::size_t n = std::size_t{p[0]} << 24 | std::size_t{p[1]} << 16 | std::size_t{p[2]} << 8 | p[3];
    if (i + 12 + n > png.size()) break;
    out.emplace_back(png.substr(i + 4, 4), png.substr(i + 8, n));
    i += 12 + n;
  }
  return out;
}

std::string chunk_data(const std::string& png, const std::string& type) {
  for (const auto& [t, data] : chunks_of(png)) {
    if (t == type) return data;
  }
  return "";
}

// Raw deflate (no zlib header or checksum) of data, ended by a flush to a
// byte boundary and not marked final, so that more blocks may follow.
std::string raw_deflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_SYNC_FLUSH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

// The PNG file png (all its chunks up to the image data, which it must
// hold in one zlib stream) with its rows followed, in the same zlib stream,
// by 1 GiB of zeros, in IDAT chunks of at most idat_size bytes: about 1 MB
// that inflates to 1 GiB. The stream is put together from blocks: the rows,
// then 64 times the same 16 MiB of zeros (each copy refers only to itself),
// an empty final block, and the checksum of all of it.
std::string deflate_bomb(const std::string& png, std::size_t idat_size) {
  std::string head, idat;
  for (const auto& [type, data] : chunks_of(png)) {
    if (type == "IDAT") idat += data;
    if (idat.empty() && type != "IDAT") head += chunk(type.c_str(), data);
  }
  std::string rows(1 << 20, '\0');
  uLongf size = rows.size();
  if (uncompress(reinterpret_cast<Bytef*>(rows.data()), &size, reinterpret_cast<const Bytef*>(idat.data()),
                 idat.size()) != Z_OK) {
    return "";
  }
  rows.resize(size);
  const std::string zeros(16u << 20, '\0');
  const std::string flood = raw_deflate(zeros);
  std::string stream = "\x78\xda" + raw_deflate(rows);
  uLong adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(rows.data()), static_cast<uInt>(size));
  const uLong zeros_adler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.data()),
                                    static_cast<uInt>(zeros.size()));
  for (int i = 0; i < 64; ++i) {
    stream += flood;
    adler = adler32_combine(adler, zeros_adler, static_cast<z_off_t>(zeros.size()));
  }
  stream += std::string("\x03\x00", 2);  // an empty final block of fixed codes
  for (int shift = 24; shift >= 0; shift -= 8) stream += static_cast<char>(adler >> shift);
  std::string out = std::string(png, 0, 8) + head;
  for (std::size_t i = 0; i < stream.size(); i += idat_size) out += chunk("IDAT", stream.substr(i, idat_size));
  return out + chunk("IEND", "");
}

// png with its chunks rebuilt: extra inserted after the first chunk of type
// after, and the image data (all IDAT chunks, as one) changed by idat.
std::string rebuilt(const std::string& png, const std::string& after, const std::string& extra,
                    const std::function<std::string(const std::string&)>& idat = {}) {
  std::string out = png.substr(0, 8), data;
  bool inserted = false;
  for (const auto& [type, body] : chunks_of(png)) {
    if (type == "IDAT") {
      data += body;
      continue;
    }
    if (!data.empty()) out += chunk("IDAT", idat ? idat(data) : data);
    data.clear();
    out += chunk(type.c_str(), body);
    if (type == after && !inserted) out += extra;
    inserted = inserted || type == after;
  }
  return out;
}

std::vector<std::uint8_t> grey_profile();

// n iCCP chunks, each a grey profile of 4 MiB less 4 KiB (its header valid,
// the rest zeros) in 4 KiB of deflate: a profile bomb.
std::string profile_bombs(int n) {
  std::string profile(4u << 20, '\0');
  profile.resize(profile.size() - 4096);
  const std::vector<std::uint8_t> grey = grey_profile();
  std::copy(grey.begin(), grey.begin() + 164, profile.begin());
  const std::uint32_t size = static_cast<std::uint32_t>(profile.size());
  for (int k = 0; k < 4; ++k) profile[static_cast<std::size_t>(k)] = static_cast<char>(size >> (24 - 8 * k));
  std::string z(compressBound(profile.size()), '\0');
  uLongf zsize = z.size();
  compress2(reinterpret_cast<Bytef*>(z.data()), &zsize, reinterpret_cast<const Bytef*>(profile.data()), profile.size(), 9);
  z.resize(zsize);
  const std::string one = chunk("iCCP", std::string("bomb\0\0", 6) + z);
  std::string out;
  for (int i = 0; i < n; ++i) out += one;
  return out;
}

// In a child before exec: standard input a pipe that gives head, then
// zeros without end (until swirlview stops reading). A run still reading
// after 60 seconds is killed (SIGKILL), failing its row.
std::function<void()> then_zeros(const std::string& head) {
  return [head] {
    const pid_t self = getpid();
    if (fork() == 0) {
      for (int i = 0; i < 600 && getppid() == self; ++i) usleep(100000);
      if (getppid() == self) kill(self, SIGKILL);
      _exit(0);
    }
    int p[2];
    if (pipe(p) != 0) _exit(125);
    if (fork() == 0) {
      close(p[0]);
      static const char zeros[65536] = {};
      for (std::size_t done = 0; done < head.size();) {
        const ssize_t n = write(p[1], head.data() + done, head.size() - done);
        if (n <= 0) _exit(0);
        done += static_cast<std::size_t>(n);
      }
      while (write(p[1], zeros, sizeof zeros) > 0) {
      }
      _exit(0);
    }
    dup2(p[0], 0);
    close(p[0]);
    close(p[1]);
  };
}

// The profile an iCCP chunk holds: its name, then the inflated profile.
std::string icc_of(const std::string& png) {
  const std::string data = chunk_data(png, "iCCP");
  const auto name_end = data.find('\0');
  if (name_end == std::string::npos || name_end + 2 > data.size()) return "";
  std::string profile(1 << 16, '\0');
  uLongf size = profile.size();
  const std::string z = data.substr(name_end + 2);
  if (uncompress(reinterpret_cast<Bytef*>(profile.data()), &size, reinterpret_cast<const Bytef*>(z.data()),
                 z.size()) != Z_OK) {
    return "";
  }
  return data.substr(0, name_end) + ":" + profile.substr(0, size);
}

// A small grey monitor profile that libpng accepts: the header, one tag
// (the white point) and 256 bytes of padding.
std::vector<std::uint8_t> grey_profile() {
  std::vector<std::uint8_t> p(420, 0);
  auto put32 = [&p](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) p[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
  };
  auto put4 = [&p](std::size_t at, const char* s) { std::memcpy(&p[at], s, 4); };
  put32(0, 420);
  put32(8, 0x02100000);
  put4(12, "mntr");
  put4(16, "GRAY");
  put4(20, "XYZ ");
  put4(36, "acsp");
  put32(68, 0xF6D6);  // the D50 illuminant
  put32(72, 0x10000);
  put32(76, 0xD32D);
  put32(128, 1);
  put4(132, "wtpt");
  put32(136, 144);
  put32(140, 20);
  put4(144, "XYZ ");
  put32(152, 0xF6D6);
  put32(156, 0x10000);
  put32(160, 0xD32D);
  for (std::size_t i = 164; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 37 % 251);
  return p;
}

// A run of swirlview with its standard input fed through a pipe by feed
// (which returns how many bytes it got through) and, if asked, its standard
// output collected through another.
struct PipedRun {
  testing::RunResult result;
  std::string out;
  std::uint64_t fed = 0;
};

PipedRun run_piped(const std::vector<std::string>& args, const std::string& dir,
                   const std::function<std::uint64_t(int)>& feed, bool pipe_out) {
  signal(SIGPIPE, SIG_IGN);  // a feeder that is not read to the end sees EPIPE
  PipedRun pr;
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  if (feed && pipe2(in, O_CLOEXEC) != 0) return pr;
  if (pipe_out && pipe2(out, O_CLOEXEC) != 0) return pr;
  std::thread feeder, collector;
  if (feed) {
    feeder = std::thread([&] {
      pr.fed = feed(in[1]);
      close(in[1]);
    });
  }
  if (pipe_out) {
    collector = std::thread([&] {
      char buf[65536];
      for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) pr.out.append(buf, static_cast<std::size_t>(n));
      close(out[0]);
    });
  }
  pr.result = run(kSwirlview, args, dir, {}, out[1], in[0]);
  if (in[0] >= 0) close(in[0]);
  if (out[1] >= 0) close(out[1]);
  if (feeder.joinable()) feeder.join();
  if (collector.joinable()) collector.join();
  return pr;
}

std::uint64_t write_all(int fd, const std::string& data) {
  std::uint64_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n <= 0) break;
    done += static_cast<std::uint64_t>(n);
  }
  return done;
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

// --dos-picture: the indices and the 6-bit colours SWIRL.COM shows, and the
// table beside them. An indexed picture keeps its indices.
TEST(Swirlview, DosPictureIsWhatTheDosProgramReads) {
  Picture indexed;
  indexed.width = kWidth;
  indexed.height = kHeight;
  indexed.color_type = PNG_COLOR_TYPE_PALETTE;
  indexed.bit_depth = 4;
  for (int i = 0; i < 16; ++i) {
    indexed.palette.push_back({static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(255 - i * 8), 2});
  }
  indexed.pixels.resize(kEntries);
  Picture rgb = indexed;  // three colours, in bands that show a flip or a transpose
  rgb.color_type = PNG_COLOR_TYPE_RGB;
  rgb.bit_depth = 8;
  rgb.pixel_bytes = 3;
  rgb.palette.clear();
  rgb.pixels.resize(3u * kEntries);
  const std::uint8_t bands[3][3] = {{255, 0, 0}, {1, 130, 254}, {66, 66, 66}};
  for (int o = 0; o < kEntries; ++o) {
    indexed.pixels[static_cast<std::size_t>(o)] = static_cast<std::uint8_t>((o % kWidth + 3 * (o / kWidth)) % 16);
    const std::uint8_t* band = bands[(o % kWidth < 40 ? 0 : 1) + (o / kWidth < 10 ? 1 : 0)];
    std::memcpy(&rgb.pixels[3 * static_cast<std::size_t>(o)], band, 3);
  }
  struct Case {
    const char* what;
    const Picture& picture;
    bool keeps_indices;
  };
  const Case cases[] = {{"4-bit indexed", indexed, true}, {"8-bit RGB of three colours", rgb, false}};
  for (const Case& c : cases) {
    ScratchDir dir;
    write_table(dir / "vorl.dat", sample_table());
    write_png(dir / "src.png", c.picture);
    std::filesystem::create_directory(dir / "dos");
    const auto r = run(kSwirlview, {"-i", "src.png", "--dos-picture", "dos"}, dir.path());
#ifndef SWIRL_HAVE_GIF
    if (!c.keeps_indices) {
      EXPECT_TRUE(r.exited(1)) << c.what << ": without giflib only indexed pictures";
      continue;
    }
#endif
    ASSERT_TRUE(r.exited(0)) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(read_file(dir / "dos/VORL.DAT"), read_file(dir / "vorl.dat")) << c.what;
    const std::string raw = read_file(dir / "dos/PICTURE.RAW");
    const std::string pal = read_file(dir / "dos/PICTURE.PAL");
    ASSERT_EQ(raw.size(), static_cast<std::size_t>(kEntries)) << c.what;
    ASSERT_EQ(pal.size(), 768u) << c.what;
    std::vector<std::uint32_t> shown;
    view::to_rgb(c.picture, shown);
    for (int o = 0; o < kEntries; ++o) {
      const auto index = static_cast<unsigned char>(raw[static_cast<std::size_t>(o)]);
      if (c.keeps_indices) {
        ASSERT_EQ(index, c.picture.pixels[static_cast<std::size_t>(o)]) << c.what << ", offset " << o;
      }
      for (int k = 0; k < 3; ++k) {
        const auto v = static_cast<double>(shown[static_cast<std::size_t>(o)] >> (16 - 8 * k) & 0xff);
        ASSERT_EQ(static_cast<unsigned char>(pal[3u * index + static_cast<unsigned>(k)]), std::lround(v * 63 / 255))
            << c.what << ", offset " << o << ", component " << k;
      }
    }
    if (c.keeps_indices) {
      EXPECT_EQ(pal.substr(3 * 16), std::string(768 - 3 * 16, '\0')) << c.what << ": colours past the palette black";
    }
  }
}

TEST(Swirlview, BadInputsWriteNothing) {
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::function<void(const ScratchDir&)> setup;
    int status;                        // negative: killed by that signal
    std::string message;               // the start of standard error
    std::function<void()> child = {};  // in the child just before exec
    std::string skip = "";             // why the row cannot run here, if it cannot
    std::function<void(const ScratchDir&)> teardown = {};
  };
  const auto good_table = [](const ScratchDir& d) { write_table(d / "vorl.dat", sample_table()); };
  std::string offset_png_error;
  const auto offset_encoded = view::encode_png(offset_picture(), offset_png_error);
  ASSERT_TRUE(offset_encoded) << offset_png_error;
  const std::string offset_png(offset_encoded->begin(), offset_encoded->end());
  // SIGTERM from another process, 300 ms into the run (long enough for some
  // frames to be written, far too short for 9999).
  const auto signal_soon = [](int sig, useconds_t delay) {
    return [sig, delay] {
      const pid_t self = getpid();
      if (fork() == 0) {
        usleep(delay);
        if (getppid() == self) kill(self, sig);
        _exit(0);
      }
    };
  };
  const auto terminate_soon = signal_soon(SIGTERM, 300000);
  // A signal of another process to a run whose libraries started threads
  // (libimagequant's, for a picture of more than 256 colours), sent once the
  // GIF's temporary file shows: whichever thread takes it, the run ends by
  // it and no temporary file stays. No core file, and no sanitizer's handler.
  const auto signal_threads_soon = [](int sig) {
    return [sig] {
      const struct rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      setenv("ASAN_OPTIONS", "detect_leaks=0:handle_segv=0:handle_abort=0", 1);
      setenv("UBSAN_OPTIONS", "handle_segv=0:handle_abort=0", 1);
      const pid_t self = getpid();
      if (fork() != 0) return;
      for (int i = 0; i < 12000 && getppid() == self; ++i) {  // a minute at most
        bool seen = false;
        if (DIR* d = opendir(".")) {
          while (const dirent* e = readdir(d)) seen = seen || std::strncmp(e->d_name, "a.gif.tmp-", 10) == 0;
          closedir(d);
        }
        if (seen) {
          kill(self, sig);
          break;
        }
        usleep(5000);
      }
      _exit(0);
    };
  };
  const auto many_colours = [](const ScratchDir& d) {
    write_table(d / "vorl.dat", sample_table());
    Picture colours;
    colours.width = kWidth;
    colours.height = kHeight;
    colours.color_type = PNG_COLOR_TYPE_RGB;
    colours.pixel_bytes = 3;
    for (int o = 0; o < kEntries; ++o) {
      colours.pixels.insert(colours.pixels.end(), {static_cast<std::uint8_t>(o % kWidth),
                                                   static_cast<std::uint8_t>(o / kWidth), static_cast<std::uint8_t>(o >> 8)});
    }
    write_png(d / "many.png", colours);
  };
  // A mount namespace of this process's own, for a small file system to fill.
  const bool can_mount =
      geteuid() == 0 && unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  // A hostile picture must be refused before anything near what it claims
  // is allocated. AddressSanitizer cannot run under an address-space limit,
  // so there its own allocation limit stands in.
  const auto small_address_space = [] {
#if defined(__SANITIZE_ADDRESS__)
    setenv("ASAN_OPTIONS", "max_allocation_size_mb=64:allocator_may_return_null=0", 1);
#else
    const struct rlimit lim = {256u << 20, 256u << 20};
    setrlimit(RLIMIT_AS, &lim);
#endif
  };
  // The picture file name holding contents, beside the table.
  const auto picture = [&good_table](std::string name, std::string contents) {
    return [name, contents, &good_table](const ScratchDir& d) {
      good_table(d);
      write_file(d / name, contents);
    };
  };
  const std::string convert = testing::which("convert");
  const std::string too_many = "; at most 16777216 pixels and 65535 a side are read\n";
  const std::string no_jpeg = testing::kNoJpeg;
  const std::string no_gif = testing::kNoGif;
  const std::string no_webp = testing::kNoWebp;
  std::vector<Case> cases = {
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
      {"DOS files into a missing directory",
       {"--dos-picture", "dos"},
       good_table,
       1,
       "swirlview: dos/PICTURE.RAW: create: No such file or directory\n"},
      {"not a picture", {"-i", "vorl.dat"}, good_table, 1,
       "swirlview: vorl.dat: not a PNG, JPEG, GIF, WebP or BMP file\n"},
      // Each format's header claiming more pixels than are read, and
      // files that end early or are not read: refused, within the limit.
      {"a PNG claiming 100000 x 100000", {"-i", "big.png"}, picture("big.png", testing::png_claiming(100000, 100000)),
       1, "swirlview: big.png: the picture is 100000 x 100000" + too_many, small_address_space},
      {"a PNG claiming 4097 x 4096", {"-i", "big.png"}, picture("big.png", testing::png_claiming(4097, 4096)), 1,
       "swirlview: big.png: the picture is 4097 x 4096" + too_many, small_address_space},
      {"a PNG of 640 x 400 with no pixels", {"-i", "empty.png"}, picture("empty.png", testing::png_claiming(640, 400)),
       1, "swirlview: empty.png: not a readable PNG file: ", small_address_space},
      {"a JPEG claiming 60000 x 60000", {"-i", "big.jpg"}, picture("big.jpg", testing::jpeg_claiming(60000, 60000)),
       1, "swirlview: big.jpg: the picture is 60000 x 60000" + too_many, small_address_space, no_jpeg},
      {"a JPEG of 640 x 400 with no data", {"-i", "empty.jpg"}, picture("empty.jpg", testing::jpeg_claiming(640, 400)),
       1, "swirlview: empty.jpg: not a readable JPEG file: ", small_address_space, no_jpeg},
      // A progressive file's first scan 1100 times over: libjpeg would
      // decode every one; more than any encoder writes is refused.
      {"a progressive JPEG of more than 1000 scans", {"-i", "scans.jpg"},
       [&](const ScratchDir& d) {
         good_table(d);
         ASSERT_TRUE(run(convert, {"-size", "64x64", "gradient:red-blue", "-interlace", "JPEG", "p.jpg"}, d.path())
                         .exited(0));
         const std::string jpeg = read_file(d / "p.jpg");
         const std::size_t first = jpeg.find("\xFF\xDA"), second = jpeg.find("\xFF\xDA", first + 2);
         ASSERT_NE(second, std::string::npos);
         std::string many = jpeg.substr(0, second);
         for (int i = 0; i < 1100; ++i) many += jpeg.substr(first, second - first);
         write_file(d / "scans.jpg", many + jpeg.substr(second));
         std::filesystem::remove(d / "p.jpg");
       },
       1, "swirlview: scans.jpg: not a readable JPEG file: more than 1000 scans\n", {},
       !no_jpeg.empty() ? no_jpeg : convert.empty() ? "ImageMagick (convert) is not installed to make it" : ""},
      {"a JPEG that is not one past its start", {"-i", "bad.jpg"}, picture("bad.jpg", "\xFF\xD8\xFF\xE0garbage"), 1,
       "swirlview: bad.jpg: not a readable JPEG file: ", {}, no_jpeg},
      {"a GIF claiming 65535 x 65535", {"-i", "big.gif"}, picture("big.gif", testing::gif_claiming(65535, 65535)), 1,
       "swirlview: big.gif: the picture is 65535 x 65535" + too_many, small_address_space, no_gif},
      {"a GIF of 640 x 400 with no pixels", {"-i", "empty.gif"}, picture("empty.gif", testing::gif_claiming(640, 400)),
       1, "swirlview: empty.gif: not a readable GIF file: ", small_address_space, no_gif},
      {"a WebP claiming 16383 x 16383", {"-i", "big.webp"}, picture("big.webp", testing::webp_claiming(16383, 16383)),
       1, "swirlview: big.webp: the picture is 16383 x 16383" + too_many, small_address_space, no_webp},
      {"a WebP of 640 x 400 with no data", {"-i", "empty.webp"},
       picture("empty.webp", testing::webp_claiming(640, 400)), 1, "swirlview: empty.webp: not a readable WebP file: ",
       small_address_space, no_webp},
      {"a BMP claiming 100000 x 100000", {"-i", "big.bmp"}, picture("big.bmp", testing::bmp_file(100000, 100000, 24, 0, 0, 0)),
       1, "swirlview: big.bmp: the picture is 100000 x 100000" + too_many, small_address_space},
      {"a BMP whose pixels end early", {"-i", "short.bmp"}, picture("short.bmp", testing::bmp_file(640, -400, 24, 0, 0, 1920 * 399)),
       1, "swirlview: short.bmp: the file ends before the picture does\n", small_address_space},
      {"a run-length compressed BMP", {"-i", "rle.bmp"}, picture("rle.bmp", testing::bmp_file(64, 64, 8, 1, 256, 64 * 64)),
       1, "swirlview: rle.bmp: a compressed BMP file (compression 1); only uncompressed ones are read\n"},
      {"a BMP colour index beyond its table", {"-i", "index.bmp"}, picture("index.bmp", testing::bmp_file(64, 64, 8, 0, 16, 64 * 64)),
       1, "swirlview: index.bmp: pixel (column 0, row 63) is colour index 17; the colour table has 16 colours\n"},
      {"a BMP of 48 bits a pixel", {"-i", "deep.bmp"}, picture("deep.bmp", testing::bmp_file(4, 4, 48, 0, 0, 96)), 1,
       "swirlview: deep.bmp: not a readable BMP file: 48 bits a pixel\n"},
      {"unknown option", {"--swirl"}, good_table, 2, "swirlview: unknown option '--swirl'\nusage: swirlview"},
      {"bad scale", {"--scale", "0"}, good_table, 2, "swirlview: --scale 0 is out of range; want 1 to 16\nusage: swirlview"},
      {"a scale that is no number", {"-s", "2x"}, good_table, 2, "swirlview: bad --scale '2x'; want 1 to 16\nusage: swirlview"},
      {"missing value", {"--output"}, good_table, 2, "swirlview: option '--output' needs a value\nusage: swirlview"},
      {"bad colour", {"-b", "12345g"}, good_table, 2, "swirlview: bad --background '12345g'; want RRGGBB\nusage: swirlview"},
      {"empty input name", {"-i", ""}, good_table, 2, "swirlview: empty input name\nusage: swirlview"},
      {"empty output name", {"-o", ""}, good_table, 2, "swirlview: empty output name\nusage: swirlview"},
      {"empty table name", {""}, good_table, 2, "swirlview: empty table name\nusage: swirlview"},
      {"a delay of 0", {"-f", "2", "-o", "a.gif", "--delay", "0"}, good_table, 2,
       "swirlview: --delay 0 is out of range; want 1 to 65535 hundredths of a second\nusage: swirlview"},
      {"a delay beyond 16 bits", {"-f", "2", "-o", "a.gif", "--delay", "65536"}, good_table, 2,
       "swirlview: --delay 65536 is out of range; want 1 to 65535 hundredths of a second\nusage: swirlview"},
      {"a delay for PNG frames", {"-f", "2", "-o", "a.png", "--delay", "5"}, good_table, 2,
       "swirlview: --delay and --hold are for a GIF animation: --frames N --output NAME.gif\nusage: swirlview"},
      {"frames to standard output", {"-f", "2", "-o", "-"}, good_table, 2,
       "swirlview: --frames writes numbered files, not to '-'\nusage: swirlview"},
      {"table and picture both from standard input", {"-i", "-", "-"}, good_table, 2,
       "swirlview: the table and the picture cannot both be '-'\nusage: swirlview"},
      {"output is the table", {"-o", "t.png", "t.png"},
       [](const ScratchDir& d) { write_table(d / "t.png", sample_table()); }, 1,
       "swirlview: t.png: is the table being read; not overwritten\n"},
      {"output is a link to the table",
       {"-o", "view.png", "t.dat"},
       [&](const ScratchDir& d) {
         write_table(d / "t.dat", sample_table());
         symlink("t.dat", (d / "view.png").c_str());
       },
       1, "swirlview: view.png: is the table being read; not overwritten\n"},
      {"a frame is the table",
       {"-f", "3", "-o", "x.png", "x-0002.png"},
       [&](const ScratchDir& d) { write_table(d / "x-0002.png", sample_table()); },
       1, "swirlview: x-0002.png: is the table being read; not overwritten\n"},
      {"output is the table, read as - from standard input",
       {"-o", "t.png", "-"},
       [](const ScratchDir& d) { write_table(d / "t.png", sample_table()); },
       1,
       "swirlview: t.png: is the table being read; not overwritten\n",
       [] { dup2(open("t.png", O_RDONLY | O_CLOEXEC), 0); }},
      // The output's format follows its name; a name that says another
      // format gets nothing, not PNG bytes under that name.
      {"output named .jpg", {"-o", "x.jpg"}, good_table, 2,
       "swirlview: 'x.jpg': the output's name must end in .png or .gif\nusage: swirlview"},
      {"output named .dat", {"-o", "out/vorl.dat"}, good_table, 2,
       "swirlview: 'out/vorl.dat': the output's name must end in .png or .gif\nusage: swirlview"},
      {"frames named .webp", {"-f", "2", "-o", "x.webp"}, good_table, 2,
       "swirlview: 'x.webp': the output's name must end in .png or .gif\nusage: swirlview"},
      {"bad --resize", {"--resize", "crop"}, good_table, 2,
       "swirlview: bad --resize 'crop'; want fit, fill or stretch\nusage: swirlview"},
      {"bad --dither", {"--dither", "1"}, good_table, 2,
       "swirlview: bad --dither '1'; want none, ordered or fs\nusage: swirlview"},
      // The parameters on the command line: read as swirlgen reads them,
      // and ending as swirlgen ends on a fault.
      {"--cang and a table", {"--cang", "300", "vorl.dat"}, good_table, 2,
       "swirlview: --cang and --crad compute the table; no TABLE with them\nusage: swirlview"},
      {"--crad that is not a number", {"--crad", "x1"}, good_table, 2,
       "swirlview: bad --crad 'x1'; want a number\nusage: swirlview"},
      {"--cang 0, a division by zero", {"--cang", "0", "-o", "z.png"}, {}, 3,
       "swirlview: Floating point error: Divide by 0.\n"},
      // Standard output onto the table or the picture, as a shell's >>,
      // 1<> or both ends redirected leave it.
      {"-o - appending onto the table", {"-o", "-"}, good_table, 1,
       "swirlview: standard output: is the table being read; not overwritten\n",
       [] { dup2(open("vorl.dat", O_WRONLY | O_APPEND | O_CLOEXEC), 1); }},
      {"-o - opened for reading and writing onto the table", {"-o", "-"}, good_table, 1,
       "swirlview: standard output: is the table being read; not overwritten\n",
       [] { dup2(open("vorl.dat", O_RDWR | O_CLOEXEC), 1); }},
      {"-o - onto the table read as -", {"-o", "-", "-"}, good_table, 1,
       "swirlview: standard output: is the table being read; not overwritten\n",
       [] {
         dup2(open("vorl.dat", O_RDONLY | O_CLOEXEC), 0);
         dup2(open("vorl.dat", O_RDWR | O_CLOEXEC), 1);
       }},
      {"-o - appending onto the picture",
       {"-i", "src.png", "-o", "-"},
       [&](const ScratchDir& d) {
         good_table(d);
         write_png(d / "src.png", offset_picture());
       },
       1, "swirlview: standard output: is the picture being read; not overwritten\n",
       [] { dup2(open("src.png", O_WRONLY | O_APPEND | O_CLOEXEC), 1); }},
      {"-o naming the picture", {"-i", "src.png", "-o", "src.png"},
       [&](const ScratchDir& d) {
         good_table(d);
         write_png(d / "src.png", offset_picture());
       },
       1, "swirlview: src.png: is the picture being read; not overwritten\n"},
      // The picture among the frame names, a later frame unwritable: the
      // picture must not go with the removed set.
      {"the picture is a frame, a directory in the way of a later one",
       {"-i", "out-0002.png", "-f", "3", "-o", "out.png"},
       [&](const ScratchDir& d) {
         good_table(d);
         write_png(d / "out-0002.png", offset_picture());
         std::filesystem::create_directory(d / "out-0003.png");
       },
       1, "swirlview: out-0002.png: is the picture being read; not overwritten\n"},
      {"--help to a full standard output", {"--help"}, good_table, 1,
       "swirlview: standard output: write: No space left on device\n",
       [] { dup2(open("/dev/full", O_WRONLY | O_CLOEXEC), 1); }},
      {"--version to a full standard output", {"-V"}, good_table, 1,
       "swirlview: standard output: write: No space left on device\n",
       [] { dup2(open("/dev/full", O_WRONLY | O_CLOEXEC), 1); }},
      {"a palette index beyond the palette, for PNG output",
       {"-i", "bad.png"},
       [&](const ScratchDir& d) {
         good_table(d);
         write_file(d / "bad.png", index_beyond_palette_png(16));
       },
       1, "swirlview: bad.png: pixel (column 5, row 7) is palette index 16; the palette has 16 colours\n"},
#ifdef SWIRL_HAVE_GIF
      {"a palette index beyond the palette, for GIF output",
       {"-i", "bad.png", "-f", "2", "-o", "a.gif"},
       [&](const ScratchDir& d) {
         good_table(d);
         write_file(d / "bad.png", index_beyond_palette_png(200));
       },
       1, "swirlview: bad.png: pixel (column 5, row 7) is palette index 200; the palette has 200 colours\n"},
#endif
      // An output whose directory is missing: named, and none is made.
      {"frames in a directory that does not exist", {"-f", "3", "-o", "docs/f.png"}, good_table, 1,
       "swirlview: docs/f.png: the directory docs does not exist\n"},
      // A set of frames that cannot be finished is removed, not left part-way.
      {"--frames with a directory in the way of frame 3",
       {"-f", "5", "-o", "f.png"},
       [&](const ScratchDir& d) {
         good_table(d);
         std::filesystem::create_directory(d / "f-0003.png");
       },
       1, "swirlview: f-0003.png: rename: Is a directory\n"},
      {"--frames filling the file system",
       {"-f", "9999", "-o", "f.png"},
       [&](const ScratchDir& d) {
         // 64 pages: the table takes 32, a few dozen frames the rest.
         ASSERT_EQ(mount("tmpfs", d.path().c_str(), "tmpfs", 0, "size=256k"), 0) << std::strerror(errno);
         good_table(d);
       },
       1, "swirlview: f-00", {}, can_mount ? "" : "no mount namespace with a tmpfs can be had here",
       [](const ScratchDir& d) { umount2(d.path().c_str(), MNT_DETACH); }},
      {"--frames stopped by SIGTERM", {"-f", "9999", "-o", "f.png"}, good_table, -SIGTERM, "", terminate_soon},
      // A FIFO that no one reads among the frame names: the run waits for
      // a reader, and a signal still ends it, the frames before removed.
      // (SIGKILL after 20 seconds, should it not.)
      {"--frames with a FIFO nobody reads, stopped by SIGTERM", {"-f", "3", "-o", "out.png"},
       [&](const ScratchDir& d) {
         good_table(d);
         ASSERT_EQ(mkfifo((d / "out-0002.png").c_str(), 0644), 0) << std::strerror(errno);
       },
       -SIGTERM, "",
       [&] {
         signal_soon(SIGKILL, 20000000)();
         terminate_soon();
       }},
#ifdef SWIRL_HAVE_GIF
      {"a GIF animation stopped by SIGTERM", {"-f", "9999", "-s", "4", "-o", "a.gif"}, good_table, -SIGTERM, "",
       terminate_soon},
#endif
      // A picture too big for the memory there is: one line, status 1.
      {"a view of 10240 x 3200 samples of 64 bits under a 200 MB address-space limit",
       {"-i", "rgba16.png", "-s", "16", "--side-by-side", "-o", "big.png"},
       [&](const ScratchDir& d) {
         good_table(d);
         Picture p = offset_picture();
         p.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
         p.pixel_bytes = 8;
         p.pixels.assign(8u * kEntries, 0x5a);
         write_png(d / "rgba16.png", p);
       },
       1, "swirlview: out of memory\n",
       [] {
         const struct rlimit lim = {200000u << 10, 200000u << 10};
         setrlimit(RLIMIT_AS, &lim);
       },
#if defined(__SANITIZE_ADDRESS__)
       "AddressSanitizer cannot run under an address-space limit"
#else
       ""
#endif
      },
      // Image data that can no longer complete, then zeros without end:
      // reading stops there, instead of reading on for ever.
      {"image data cut in half, then endless zeros", {"-i", "-"}, good_table, 1,
       "swirlview: standard input: not a readable PNG file: ",
       then_zeros(rebuilt(offset_png, "IHDR", "", [](const std::string& z) { return z.substr(0, z.size() / 2); }))},
      {"the file cut in half, then endless zeros", {"-i", "-"}, good_table, 1,
       "swirlview: standard input: not a readable PNG file: ",
       then_zeros(rebuilt(offset_png, "IHDR", "", [](const std::string& z) { return z.substr(0, z.size() / 2); })
                      .substr(0, offset_png.size() / 2))},
      {"a bad Adler checksum, then endless zeros", {"-i", "-"}, good_table, 1,
       "swirlview: standard input: not a readable PNG file: ",
       then_zeros(rebuilt(offset_png, "IHDR", "", [](const std::string& z) { return z.substr(0, z.size() - 4) + "ABCD"; }))},
      {"a private chunk claiming 2^31 - 1 bytes, fed from endless zeros", {"-i", "-"}, good_table, 1,
       "swirlview: standard input: not a readable PNG file: invalid chunk type\n",
       then_zeros(offset_png.substr(0, 33) + std::string("\x7f\xff\xff\xffprVt", 8))},
      // A chunk that claims 2 GiB in a file of 44 bytes: nothing near that
      // may be allocated. AddressSanitizer cannot run under an address-space
      // limit, so there its own allocation limit stands in.
      {"a 44-byte PNG with a 2 GiB chunk, under an address-space limit",
       {"-i", "tiny.png"},
       [&](const ScratchDir& d) {
         good_table(d);
         write_file(d / "tiny.png", tiny_hostile_png());
       },
       1, "swirlview: tiny.png: not a readable PNG file: the file ends before the picture does\n",
       small_address_space},
  };
#ifdef SWIRL_HAVE_IMAGEQUANT
  for (const auto& [sig, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"},
                                  std::pair{SIGHUP, "SIGHUP"}, std::pair{SIGUSR1, "SIGUSR1"},
                                  std::pair{SIGSEGV, "a sent SIGSEGV"}, std::pair{SIGABRT, "a sent SIGABRT"}}) {
    cases.push_back({std::string("a GIF of many colours, the quantizer's threads running, stopped by ") + name,
                     {"-i", "many.png", "-f", "9999", "-s", "4", "-o", "a.gif"}, many_colours, -sig,
                     "swirlview: a.gif: 64000 colours reduced", signal_threads_soon(sig)});
  }
#endif
  for (const Case& c : cases) {
    if (!c.skip.empty()) {
      std::printf("[ SKIPPED  ] %s: %s\n", c.what.c_str(), c.skip.c_str());
      continue;
    }
    ScratchDir dir;
    if (c.setup) c.setup(dir);
    const auto before = dir.names();
    const auto r = run(kSwirlview, c.args, dir.path(), c.child);
    EXPECT_TRUE(c.status >= 0 ? r.exited(c.status) : r.killed_by(-c.status))
        << c.what << ": status " << r.status << ", " << r.err;
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << c.what;
    EXPECT_EQ(dir.names(), before) << c.what << ": nothing may be written, or all of it removed";
    if (c.teardown) c.teardown(dir);
  }
}

// A signal that swirlview ignores (SIGXFSZ, so that a size limit is a write
// error), or one ignored from the start (SIGHUP, as under nohup), sent
// while the frames are written, changes nothing: every frame is there.
TEST(Swirlview, AnIgnoredSignalChangesNothing) {
  struct Row {
    const char* what;
    int sig;
    bool ignored_from_start;
  };
  const Row rows[] = {{"SIGXFSZ", SIGXFSZ, false}, {"SIGHUP under nohup", SIGHUP, true}};
  for (const Row& row : rows) {
    ScratchDir dir;
    write_table(dir / "vorl.dat", sample_table());
    const auto r = run(kSwirlview, {"-f", "100", "-o", "f.png"}, dir.path(), [row] {
      if (row.ignored_from_start) signal(row.sig, SIG_IGN);
      const pid_t self = getpid();
      if (fork() != 0) return;
      // Once frame 2 is written, every 10 ms while the run lasts.
      for (int i = 0; i < 6000 && getppid() == self; ++i) {
        if (access("f-0002.png", F_OK) == 0) kill(self, row.sig);
        usleep(10000);
      }
      _exit(0);
    });
    EXPECT_TRUE(r.exited(0)) << row.what << ": status " << r.status << ", " << r.err;
    EXPECT_EQ(r.err, "") << row.what;
    EXPECT_EQ(dir.names().size(), 101u) << row.what << ": the 100 frames and the table";
  }
}

// Standard input and output, pipes, colour information and excess data:
// each row's output must be exactly what the plain run with files gives.
TEST(Swirlview, StreamsAndWhatTheFileCarries) {
  ScratchDir dir;
  write_table(dir / "vorl.dat", sample_table());
  Picture src = offset_picture();
  src.colour.gamma = 45455;
  src.colour.icc_name = "grey test";
  src.colour.icc_profile = grey_profile();
  src.colour.significant_bits = std::array<std::uint8_t, 5>{0, 0, 0, 12, 0};
  write_png(dir / "src.png", src);
  const std::string src_png = read_file(dir / "src.png");
  const std::string table_bytes = read_file(dir / "vorl.dat");
  const auto plain = run(kSwirlview, {"-i", "src.png", "-o", "plain.png"}, dir.path());
  ASSERT_TRUE(plain.exited(0)) << plain.err;
  const std::string want = read_file(dir / "plain.png");

  // The colour information came through, as written.
  EXPECT_EQ(chunk_data(want, "gAMA"), chunk_data(src_png, "gAMA"));
  EXPECT_EQ(chunk_data(want, "sBIT"), chunk_data(src_png, "sBIT"));
  const std::vector<std::uint8_t> profile = grey_profile();
  EXPECT_EQ(icc_of(want), "grey test:" + std::string(profile.begin(), profile.end()));

  // The picture followed by 1 GiB of zeros in further IDAT chunks: reading
  // stops after the last row, so almost none of it is taken.
  const auto with_excess = [&src_png](int fd) {
    const std::size_t iend = src_png.size() - 12;
    std::uint64_t fed = write_all(fd, src_png.substr(0, iend));
    const std::string zeros = chunk("IDAT", std::string(1 << 20, '\0'));
    for (int i = 0; i < 1024 && fed > 0; ++i) {
      const std::uint64_t n = write_all(fd, zeros);
      fed += n;
      if (n < zeros.size()) return fed;
    }
    return fed + write_all(fd, src_png.substr(iend));
  };
  const auto feed = [](const std::string& data) { return [data](int fd) { return write_all(fd, data); }; };

  struct Row {
    const char* what;
    std::vector<std::string> args;
    std::function<std::uint64_t(int)> feed;  // standard input, if fed
    bool pipe_out;                           // the output is read from standard output
    std::uint64_t max_fed = ~std::uint64_t{0};
  };
  const Row rows[] = {
      {"the picture as - through a pipe", {"-i", "-", "-o", "out.png"}, feed(src_png), false},
      {"the picture as /dev/stdin through a pipe", {"-i", "/dev/stdin", "-o", "out.png"}, feed(src_png), false},
      {"the table as - through a pipe", {"-i", "src.png", "-o", "out.png", "-"}, feed(table_bytes), false},
      {"the output as - into a pipe", {"-i", "src.png", "-o", "-"}, {}, true},
      {"the output as /dev/stdout into a pipe", {"-i", "src.png", "-o", "/dev/stdout"}, {}, true},
      {"1 GiB of excess data after the rows", {"-i", "-", "-o", "out.png"}, with_excess, false, 64u << 20},
      // Chunks the reader has no use for are read past as they stream by:
      // a private one of 32 MiB before the image, and 2,000 iCCP chunks
      // after the first, each inflating to 4 MiB, none of them inflated.
      {"a private chunk of 32 MiB before the image", {"-i", "-", "-o", "out.png"},
       feed(rebuilt(src_png, "IHDR", chunk("prVt", std::string(32u << 20, 'p')))), false},
      {"2,000 more iCCP chunks of 4 MiB profiles", {"-i", "-", "-o", "out.png"},
       feed(rebuilt(src_png, "iCCP", profile_bombs(2000))), false},
      // A deflate bomb: the rows' own zlib stream goes on to inflate to
      // 1 GiB. Reading stops at the last row, so the file (1 MB) is hardly
      // read, let alone inflated.
      {"1 GiB more in the rows' zlib stream, one IDAT", {"-i", "-", "-o", "out.png"},
       feed(deflate_bomb(src_png, std::size_t{1} << 30)), false, 256u << 10},
      {"1 GiB more in the rows' zlib stream, IDATs of 8 KiB", {"-i", "-", "-o", "out.png"},
       feed(deflate_bomb(src_png, 8192)), false, 256u << 10},
  };
  for (const Row& row : rows) {
    std::filesystem::remove(dir / "out.png");
    const PipedRun pr = run_piped(row.args, dir.path(), row.feed, row.pipe_out);
    EXPECT_TRUE(pr.result.exited(0)) << row.what << ": " << pr.result.err;
    EXPECT_EQ(pr.result.err, "") << row.what;
    EXPECT_TRUE(testing::same_bytes(row.pipe_out ? pr.out : read_file(dir / "out.png"), want)) << row.what;
    EXPECT_LE(pr.fed, row.max_fed) << row.what << ": input after the rows was read";
  }
}

// The GIF animation, decoded by ImageMagick (not giflib's encoder): frames
// 1, 2 and N are exactly --iterations K wherever the picture has at most 256
// colours with the background, the loop and the delays are in the file, and
// a picture of too many colours is reduced with a note.
TEST(Swirlview, GifAnimationsDecodeToTheIterations) {
#ifndef SWIRL_HAVE_GIF
  GTEST_SKIP() << "swirlview was built without giflib";
#else
  if (testing::which("convert").empty() || testing::which("identify").empty()) {
    GTEST_SKIP() << "ImageMagick (convert, identify) is not installed to decode the GIF";
  }
  ScratchDir dir;
  write_table(dir / "vorl.dat", sample_table());
  Picture grey = offset_picture();  // 8-bit grey: the low byte of each offset
  grey.bit_depth = 8;
  grey.pixel_bytes = 1;
  grey.pixels.resize(kEntries);
  for (int o = 0; o < kEntries; ++o) grey.pixels[static_cast<std::size_t>(o)] = static_cast<std::uint8_t>(o * 7);
  write_png(dir / "grey.png", grey);
  Picture colours;  // 8-bit colour, 64,000 colours
  colours.width = kWidth;
  colours.height = kHeight;
  colours.color_type = PNG_COLOR_TYPE_RGB;
  colours.pixel_bytes = 3;
  for (int o = 0; o < kEntries; ++o) {
    colours.pixels.insert(colours.pixels.end(), {static_cast<std::uint8_t>(o % kWidth), static_cast<std::uint8_t>(o / kWidth),
                                                 static_cast<std::uint8_t>(o >> 8)});
  }
  write_png(dir / "many.png", colours);
  Picture grey_rgb = colours;  // 8-bit colour, the 256 grey levels
  for (int o = 0; o < kEntries; ++o) {
    const auto level = static_cast<std::uint8_t>(o * 7);
    std::fill_n(grey_rgb.pixels.begin() + 3 * o, 3, level);
  }
  write_png(dir / "grey-rgb.png", grey_rgb);
#ifdef SWIRL_HAVE_IMAGEQUANT
  const std::string reduced = "swirlview: a.gif: 64000 colours reduced to 256 by libimagequant\n";
#else
  const std::string reduced = "swirlview: a.gif: 64000 colours reduced to 256 by giflib's quantizer\n";
#endif

  struct Row {
    const char* what;
    std::vector<std::string> input;  // none: the test card
    int frames;                      // 0: --iterations 2 and no --frames
    std::vector<std::string> timing;
    std::string delays;    // as identify prints them
    bool exact;            // each frame equals the iteration
    std::string note;      // standard error
  };
  const Row rows[] = {
      {"the test card", {}, 5, {}, "3,3,3,3,3,", true, ""},
      {"8-bit grey, with a delay and a hold", {"-i", "grey.png"}, 4, {"--delay", "7", "--hold", "50"}, "7,7,7,50,", true, ""},
      {"one frame for --iterations", {}, 0, {}, "0,", true, ""},
      // The background as the PNG output shows it: a grey picture's is grey.
      {"8-bit grey, all 256 levels, with a red background", {"-i", "grey.png", "-b", "ff0000"}, 2, {}, "3,3,", true,
       ""},
      {"colour, the 256 grey levels and a black background", {"-i", "grey-rgb.png"}, 3, {}, "3,3,3,", true, ""},
      {"more than 256 colours", {"-i", "many.png"}, 3, {}, "3,3,3,", false, reduced},
  };
  for (const Row& row : rows) {
    std::vector<std::string> args = row.input;
    args.insert(args.end(), {"--scale", "2", "-o", "a.gif"});
    if (row.frames > 0) {
      args.insert(args.end(), {"--frames", std::to_string(row.frames)});
    } else {
      args.insert(args.end(), {"--iterations", "2"});
    }
    args.insert(args.end(), row.timing.begin(), row.timing.end());
    const auto r = run(kSwirlview, args, dir.path());
    ASSERT_TRUE(r.exited(0)) << row.what << ": " << r.err;
    EXPECT_EQ(r.err, row.note) << row.what;
    const auto delays = run(testing::which("identify"), {"-format", "%T,", "a.gif"}, dir.path());
    EXPECT_EQ(delays.out, row.delays) << row.what;
    const std::string bytes = read_file(dir / "a.gif");
    EXPECT_EQ(bytes.find(std::string("NETSCAPE2.0\x03\x01\x00\x00", 16)) != std::string::npos, row.frames > 1)
        << row.what << ": the loop forever";
    if (!row.exact) continue;
    ASSERT_TRUE(run(testing::which("convert"), {"a.gif", "-coalesce", "frame-%d.png"}, dir.path()).exited(0));
    const int last = row.frames > 0 ? row.frames : 1;
    for (int k : {1, 2, last}) {
      if (k > last) continue;
      const int iterations = row.frames > 0 ? k : 2;
      std::vector<std::string> png_args = row.input;
      png_args.insert(png_args.end(), {"--scale", "2", "-o", "want.png", "--iterations", std::to_string(iterations)});
      ASSERT_TRUE(run(kSwirlview, png_args, dir.path()).exited(0));
      EXPECT_EQ(testing::first_difference(testing::read_rgb(dir / ("frame-" + std::to_string(k - 1) + ".png")),
                                          testing::read_rgb(dir / "want.png")),
                "")
          << row.what << ": frame " << k;
    }
    for (int k = 0; k < last; ++k) std::filesystem::remove(dir / ("frame-" + std::to_string(k) + ".png"));
  }
#endif
}

// The progress bar is for a person watching: drawn on a terminal once a run
// has taken a second, redrawn in place and erased at the end; a short run,
// or standard error that is not a terminal, gets nothing.
TEST(Swirlview, ProgressBarOnlyOnATerminalAndForALongRun) {
#ifndef SWIRL_HAVE_GIF
  GTEST_SKIP() << "swirlview was built without giflib, and PNG frames are too slow to make a run of seconds";
#else
  struct Row {
    const char* what;
    const char* frames;  // 9999 frames of the test card to GIF take more than a second
    bool terminal;
    bool bar;
  };
  const Row rows[] = {
      {"a long run on a terminal", "9999", true, true},
      {"a short run on a terminal", "5", true, false},
      {"a long run into a file", "9999", false, false},
  };
  for (const Row& row : rows) {
    ScratchDir dir;
    write_table(dir / "vorl.dat", sample_table());
    int master = -1, slave = -1;
    if (row.terminal) {
      ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
    }
    std::string shown;
    std::thread reader;
    if (row.terminal) {
      reader = std::thread([&] {
        char buf[4096];
        for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) shown.append(buf, static_cast<std::size_t>(n));
      });
    }
    const auto r = run(kSwirlview, {"-f", row.frames, "-o", "a.gif"}, dir.path(), [slave] {
      if (slave >= 0) dup2(slave, 2);
    });
    if (row.terminal) {
      close(slave);  // the reader sees the end once no one holds the terminal
      reader.join();
      close(master);
    }
    ASSERT_TRUE(r.exited(0)) << row.what << ": " << r.err << shown;
    EXPECT_EQ(r.err, "") << row.what;
    const std::string last = "\rswirlview: frame " + std::string(row.frames) + " of " + row.frames + " [";
    if (row.bar) {
      EXPECT_NE(shown.find(last), std::string::npos) << row.what << ": " << shown;
      ASSERT_GE(shown.size(), 4u) << row.what;
      EXPECT_EQ(shown.substr(shown.size() - 4), "\r\033[K") << row.what << ": erased at the end";
    } else {
      EXPECT_EQ(shown, "") << row.what;
    }
  }
#endif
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
