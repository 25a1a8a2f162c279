// GIF reading through giflib's record-by-record interface, so that nothing
// is taken but the first image: the sizes of the screen and of the image
// are checked before any pixel memory is, and the records before the image
// (extensions) are read block by block and dropped, so that memory stays
// bounded and time follows the file's length. Everything after the first
// image is left unread.
#include "gif_read.h"

#include <gif_lib.h>

#include <algorithm>
#include <vector>

namespace swirl::view {

namespace {

int read_from(GifFileType* gif, GifByteType* buffer, int size) {
  return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(gif->UserData)));
}

std::string gif_reason(int code) {
  const char* text = GifErrorString(code);
  return std::string("not a readable GIF file: ") + (text != nullptr ? text : "unknown error");
}

// The transparent index of a graphic control extension, or -1.
int transparent_index(const GifByteType* ext) {
  GraphicsControlBlock gcb{};
  if (ext == nullptr || ext[0] != 4 || DGifExtensionToGCB(ext[0], ext + 1, &gcb) != GIF_OK) return -1;
  return gcb.TransparentColor;
}

// The image at gif's current image descriptor, drawn onto out.
std::string draw_image(GifFileType* gif, int transparent, Decoded& out) {
  const GifImageDesc& desc = gif->Image;
  if (std::string e = size_error(static_cast<std::uint64_t>(std::max(desc.Width, 0)),
                                 static_cast<std::uint64_t>(std::max(desc.Height, 0)));
      !e.empty()) {
    return e;
  }
  const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
  if (map == nullptr) return "not a readable GIF file: no colour table";
  std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
  // An interlaced image's rows come in four passes: every eighth row from
  // 0, every eighth from 4, every fourth from 2, every second from 1.
  static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  const int passes = desc.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (int row = desc.Interlace ? kStart[pass] : 0; row < desc.Height; row += desc.Interlace ? kStep[pass] : 1) {
      if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK) return gif_reason(gif->Error);
      const int y = desc.Top + row;
      if (y < 0 || y >= out.height) continue;
      for (int col = 0; col < desc.Width; ++col) {
        const int x = desc.Left + col;
        const int index = line[static_cast<std::size_t>(col)];
        if (index >= map->ColorCount) {
          return "pixel (column " + std::to_string(col) + ", row " + std::to_string(row) + ") is colour index " +
                 std::to_string(index) + "; the colour table has " + std::to_string(map->ColorCount) + " colours";
        }
        if (x < 0 || x >= out.width || index == transparent) continue;
        std::uint8_t* p = &out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                                     static_cast<std::size_t>(x)) * 4];
        const GifColorType& c = map->Colors[index];
        p[0] = c.Red;
        p[1] = c.Green;
        p[2] = c.Blue;
        p[3] = 255;
      }
    }
  }
  return "";
}

std::string read_first_image(GifFileType* gif, Decoded& out) {
  int transparent = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) != GIF_OK) return gif_reason(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) return "not a readable GIF file: it holds no image";
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) != GIF_OK) return gif_reason(gif->Error);
      if (code == GRAPHICS_EXT_FUNC_CODE) transparent = transparent_index(ext);
      while (ext != nullptr) {
        if (DGifGetExtensionNext(gif, &ext) != GIF_OK) return gif_reason(gif->Error);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return "not a readable GIF file: an unknown record";
    if (DGifGetImageDesc(gif) != GIF_OK) return gif_reason(gif->Error);
    // A screen of size 0 (some writers leave it so) is the image's own.
    const bool own = gif->SWidth == 0 || gif->SHeight == 0;
    const std::uint64_t width = static_cast<std::uint64_t>(std::max(own ? gif->Image.Width : gif->SWidth, 0));
    const std::uint64_t height = static_cast<std::uint64_t>(std::max(own ? gif->Image.Height : gif->SHeight, 0));
    if (std::string e = size_error(width, height); !e.empty()) return e;
    try {
      out = blank_decoded(static_cast<int>(width), static_cast<int>(height));
    } catch (...) {
      return "out of memory";
    }
    if (own) gif->Image.Left = gif->Image.Top = 0;
    try {
      return draw_image(gif, transparent, out);
    } catch (...) {
      return "out of memory";
    }
  }
}

}  // namespace

std::optional<Decoded> read_gif(std::FILE* file, std::string& error) {
  int code = 0;
  GifFileType* gif = DGifOpen(file, read_from, &code);
  if (gif == nullptr) {
    error = gif_reason(code);
    return std::nullopt;
  }
  Decoded out;
  error = read_first_image(gif, out);
  DGifCloseFile(gif, &code);
  if (!error.empty()) return std::nullopt;
  return out;
}

}  // namespace swirl::view
