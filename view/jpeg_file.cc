// JPEG reading through libjpeg's decompressor. libjpeg ends on an error by
// calling error_exit, which would end the process: here it records the
// message and jumps back instead. The function that sets the jump point
// holds no C++ objects of its own, so the jump skips no destructor. The
// size is checked after the header and before any pixel memory is taken,
// libjpeg's own working memory is limited, and a file of more scans than
// any encoder writes is refused, so that a hostile file costs bounded
// memory and time.
#include "jpeg_file.h"

#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>

namespace swirl::view {

namespace {

struct ErrorManager {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX] = "";
};

void on_error(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->text);
  std::longjmp(e->jump, 1);
}

// Warnings (corrupt data that libjpeg can go past) are let be, but for
// data that ends early, in the file or in a scan, where libjpeg would make
// up the rest.
void on_message(j_common_ptr cinfo, int level) {
  const int code = cinfo->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (code == JWRN_JPEG_EOF) {
      std::snprintf(e->text, sizeof e->text, "the file ends before the picture does");
    } else {
      (*cinfo->err->format_message)(cinfo, e->text);
    }
    std::longjmp(e->jump, 1);
  }
}

// A progressive file may hold one scan per coefficient band; encoders write
// about ten. Thousands of empty scans would cost time for nothing.
constexpr int kMaxScans = 1000;

struct Progress {
  jpeg_progress_mgr mgr;
  ErrorManager* err;
};

void on_progress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    auto* e = reinterpret_cast<Progress*>(cinfo->progress)->err;
    std::snprintf(e->text, sizeof e->text, "more than %d scans", kMaxScans);
    std::longjmp(e->jump, 1);
  }
}

// Where the decoding went: false with err.text set, or with size set where
// the header's size is beyond the limits, or with out_of_memory set.
struct Outcome {
  std::string size;
  bool out_of_memory = false;
};

bool decode(std::FILE* file, Decoded* out, ErrorManager* err, Progress* progress, Outcome* outcome) {
  jpeg_decompress_struct cinfo;
  cinfo.err = jpeg_std_error(&err->mgr);
  err->mgr.error_exit = on_error;
  err->mgr.emit_message = on_message;
  if (setjmp(err->jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = 256L << 20;
  progress->mgr.progress_monitor = on_progress;
  progress->err = err;
  cinfo.progress = &progress->mgr;
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  outcome->size = size_error(cinfo.image_width, cinfo.image_height);
  if (!outcome->size.empty()) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    std::snprintf(err->text, sizeof err->text, "CMYK pictures are not read");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  out->width = static_cast<int>(cinfo.output_width);
  out->height = static_cast<int>(cinfo.output_height);
  try {
    out->rgba.resize(static_cast<std::size_t>(out->width) * static_cast<std::size_t>(out->height) * 4);
  } catch (...) {
    outcome->out_of_memory = true;
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &out->rgba[static_cast<std::size_t>(cinfo.output_scanline) * static_cast<std::size_t>(out->width) * 4];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  // The rest of the file (markers after the last scan) is left unread.
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

std::optional<Decoded> read_jpeg(std::FILE* file, std::string& error) {
  Decoded out;
  ErrorManager err;
  Progress progress{};
  Outcome outcome;
  if (decode(file, &out, &err, &progress, &outcome)) return out;
  if (!outcome.size.empty()) {
    error = outcome.size;
  } else if (outcome.out_of_memory) {
    error = "out of memory";
  } else {
    error = std::string("not a readable JPEG file: ") + err.text;
  }
  return std::nullopt;
}

}  // namespace swirl::view
