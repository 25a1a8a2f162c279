// swirlview's outputs, each writing the table applied to the source as the
// options say, and returning the exit status after telling any failure.
#pragma once

#include <string>

#include "picture.h"
#include "table.h"
#include "view_options.h"

namespace swirl::view {

// PNG: the picture after o.iterations, or the numbered frames 1 to o.frames.
int write_png_output(const ViewOptions& o, const Table& table, const Picture& source);

// GIF: one picture, or the frames as a looping animation.
int write_gif_output(const ViewOptions& o, const Table& table, const Picture& source);

// The picture and the table as SWIRL.COM reads them, into o.dos_dir.
int write_dos_output(const ViewOptions& o, const Table& table, const Picture& source);

}  // namespace swirl::view
