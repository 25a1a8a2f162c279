// GIF encoding through giflib's sequential writer into memory; the file is
// then put in place by the safe replacement of files like every other.
#include "gif_file.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "render.h"

namespace swirl::view {

namespace {

int write_out(GifFileType* gif, const GifByteType* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + size);
  return size;
}

// A colour map of palette's colours, padded with black to a power of two.
ColorMapObject* colour_map(const std::vector<Rgb>& palette) {
  const int size = 1 << GifBitSize(static_cast<int>(std::max<std::size_t>(palette.size(), 2)));
  std::vector<GifColorType> colours(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette.size(); ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
  return GifMakeMapObject(size, colours.data());
}

}  // namespace

Picture gif_indexed(const Picture& source, int& colours_before) {
  colours_before = 0;
  if (source.color_type == PNG_COLOR_TYPE_PALETTE) return source;
  Picture out = source;
  out.color_type = PNG_COLOR_TYPE_PALETTE;
  out.bit_depth = 8;
  out.pixel_bytes = 1;
  out.trns = {};
  out.colour.significant_bits.reset();  // their meaning was the samples'
  const auto count = static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height);
  out.pixels.assign(count, 0);
  const bool grey = source.color_type == PNG_COLOR_TYPE_GRAY || source.color_type == PNG_COLOR_TYPE_GRAY_ALPHA;
  if (grey && source.bit_depth <= 8) {
    // The grey level is the index: nothing is lost.
    const int top = (1 << source.bit_depth) - 1;
    out.palette.clear();
    for (int v = 0; v <= top; ++v) {
      const auto g = static_cast<std::uint8_t>(v * 255 / top);
      out.palette.push_back({g, g, g});
    }
    for (std::size_t i = 0; i < count; ++i) out.pixels[i] = source.pixels[i * static_cast<std::size_t>(source.pixel_bytes)];
    return out;
  }
  std::vector<std::uint32_t> rgb;
  to_rgb(source, rgb);
  std::map<std::uint32_t, std::uint8_t> index;
  for (const std::uint32_t c : rgb) {
    if (index.size() > 255) break;
    index.emplace(c, 0);
  }
  if (index.size() <= 255) {
    out.palette.clear();
    for (auto& [c, i] : index) {
      i = static_cast<std::uint8_t>(out.palette.size());
      out.palette.push_back({static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c)});
    }
    for (std::size_t i = 0; i < count; ++i) out.pixels[i] = index[rgb[i]];
    return out;
  }
  std::map<std::uint32_t, int> all;
  for (const std::uint32_t c : rgb) all.emplace(c, 0);
  colours_before = static_cast<int>(all.size());
  std::vector<GifByteType> r(count), g(count), b(count);
  for (std::size_t i = 0; i < count; ++i) {
    r[i] = static_cast<GifByteType>(rgb[i] >> 16);
    g[i] = static_cast<GifByteType>(rgb[i] >> 8);
    b[i] = static_cast<GifByteType>(rgb[i]);
  }
  int size = 255;
  GifColorType map[256] = {};
  if (GifQuantizeBuffer(static_cast<unsigned>(source.width), static_cast<unsigned>(source.height), &size, r.data(),
                        g.data(), b.data(), out.pixels.data(), map) != GIF_OK) {
    size = 0;  // cannot happen for a picture of this size; an empty palette shows black
  }
  out.palette.clear();
  for (int i = 0; i < size; ++i) out.palette.push_back({map[i].Red, map[i].Green, map[i].Blue});
  return out;
}

struct GifAnimation::State {
  std::vector<std::uint8_t> bytes;
  GifFileType* gif = nullptr;
  int error = 0;  // giflib's code, once something failed
  int width = 0, height = 0;
  Picture last;   // the previous frame, for the changed rectangle
  bool loop = false;
};

GifAnimation::GifAnimation(int width, int height, const std::vector<Rgb>& palette, bool loop)
    : s_(std::make_unique<State>()) {
  s_->width = width;
  s_->height = height;
  s_->loop = loop;
  s_->gif = EGifOpen(&s_->bytes, write_out, &s_->error);
  if (s_->gif == nullptr) return;
  EGifSetGifVersion(s_->gif, true);
  ColorMapObject* map = colour_map(palette);
  if (map == nullptr || EGifPutScreenDesc(s_->gif, width, height, 8, 0, map) != GIF_OK) s_->error = s_->gif->Error;
  GifFreeMapObject(map);
}

GifAnimation::~GifAnimation() {
  if (s_->gif != nullptr) EGifCloseFile(s_->gif, nullptr);
}

std::optional<std::string> GifAnimation::add(const Picture& frame, int delay_cs) {
  State& s = *s_;
  if (s.gif == nullptr || s.error != 0) return std::string(GifErrorString(s.error));
  const bool first = s.last.pixels.empty();
  if (first && s.loop) {
    // Loop forever: the application extension NETSCAPE2.0, sub-block 1, count 0.
    static const GifByteType kName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kForever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(s.gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(s.gif, sizeof kName, kName) != GIF_OK ||
        EGifPutExtensionBlock(s.gif, sizeof kForever, kForever) != GIF_OK ||
        EGifPutExtensionTrailer(s.gif) != GIF_OK) {
      s.error = s.gif->Error;
      return std::string(GifErrorString(s.error));
    }
  }
  // The rectangle that differs from the frame before (the whole first
  // frame; one pixel where nothing changed, as each frame needs an image).
  int left = 0, top = 0, right = s.width - 1, bottom = s.height - 1;
  if (!first) {
    left = s.width, top = s.height, right = -1, bottom = -1;
    for (int y = 0; y < s.height; ++y) {
      const std::uint8_t* a = frame.at(0, y);
      const std::uint8_t* b = s.last.at(0, y);
      if (std::memcmp(a, b, static_cast<std::size_t>(s.width)) == 0) continue;
      top = std::min(top, y);
      bottom = y;
      for (int x = 0; x < s.width; ++x) {
        if (a[x] != b[x]) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    if (right < 0) left = top = right = bottom = 0;
  }
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSE_DO_NOT;  // later rectangles are drawn over this frame
  gcb.UserInputFlag = false;
  gcb.DelayTime = delay_cs;
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType ext[4];
  const auto ext_len = static_cast<int>(EGifGCBToExtension(&gcb, ext));
  bool ok = EGifPutExtension(s.gif, GRAPHICS_EXT_FUNC_CODE, ext_len, ext) == GIF_OK &&
            EGifPutImageDesc(s.gif, left, top, right - left + 1, bottom - top + 1, false, nullptr) == GIF_OK;
  for (int y = top; ok && y <= bottom; ++y) {
    ok = EGifPutLine(s.gif, const_cast<GifPixelType*>(frame.at(left, y)), right - left + 1) == GIF_OK;
  }
  if (!ok) {
    s.error = s.gif->Error;
    return std::string(GifErrorString(s.error));
  }
  s.last = frame;
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> GifAnimation::finish(std::string& error) {
  State& s = *s_;
  int code = s.error;
  if (s.gif != nullptr && EGifCloseFile(s.gif, &code) != GIF_OK && s.error == 0) s.error = code;
  s.gif = nullptr;
  if (s.error != 0) {
    error = GifErrorString(s.error);
    return std::nullopt;
  }
  return std::move(s.bytes);
}

}  // namespace swirl::view
