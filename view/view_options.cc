// Reading swirlview's command line, and the rules between its options:
// each mistake is one line and the usage, with status 2.
#include "view_options.h"

#include <cstdio>
#include <string>
#include <vector>

#include "output_names.h"
#include "standard_output.h"
#include "table.h"

namespace swirl::view {

namespace {

constexpr const char* kUsage =
    "usage: swirlview [--input PICTURE] [--output FILE.png|FILE.gif] [--background RRGGBB]\n"
    "                 [--resize fit|fill|stretch] [--dither none|ordered|fs]\n"
    "                 [--iterations K | --frames N] [--delay CS] [--hold CS] [--scale S]\n"
    "                 [--side-by-side] [--cang CANG] [--crad CRAD | TABLE]\n"
    "       swirlview [--input PICTURE] --dos-picture DIR [--cang CANG] [--crad CRAD | TABLE]\n";

constexpr const char* kHelp =
    "Applies a swirl table (default vorl.dat) to a picture of 320 x 200 and\n"
    "writes the result as PNG, or as GIF where the output's name ends in .gif.\n"
    "With --cang or --crad the table is computed, as swirlgen computes it, and\n"
    "no file is read or written for it. '-' as TABLE, PICTURE or FILE.png is\n"
    "standard input or output (PNG).\n"
    "\n"
    "  -i, --input PICTURE      the source picture, PNG, JPEG, GIF, WebP or BMP\n"
    "                           (default: a built-in test card); one of another\n"
    "                           size or format is resampled to 320 x 200 and its\n"
    "                           colours put in a palette of 256\n"
    "  -o, --output FILE        where to write: a name ending in .png for PNG, in\n"
    "                           .gif for GIF (default swirl.png); another\n"
    "                           extension is refused, and no extension is PNG\n";

// After kPictureHelp.
constexpr const char* kHelpEnd =
    "      --cang CANG          compute the table: the twist divisor (default 400)\n"
    "      --crad CRAD          compute the table: the radial offset (default 1.5)\n"
    "  -k, --iterations K       apply the table K times, 1 to 100000 (default 1)\n"
    "  -f, --frames N           iterations 1 to N: NAME-0001.png ... NAME-N.png, or\n"
    "                           one animated NAME.gif, looping (N 1 to 9999)\n"
    "  -d, --delay CS           hundredths of a second between GIF frames, 1 to\n"
    "                           65535 (default 3)\n"
    "      --hold CS            how long the GIF's last frame stays, 1 to 65535\n"
    "                           (default: the delay)\n"
    "  -s, --scale S            enlarge by a whole factor, 1 to 16 (default 1)\n"
    "      --side-by-side       put the source to the left of the result\n"
    "      --dos-picture DIR    write the picture and the table for SWIRL.COM into\n"
    "                           DIR instead: PICTURE.RAW, PICTURE.PAL, VORL.DAT\n"
    "  -h, --help               show this help\n"
    "  -V, --version            show the version\n"
    "\n"
    "Exit status: 0 on success, 1 when a file cannot be read or written,\n"
    "2 for a usage error, 3 when the parameters fault.\n";

int usage_error(const std::string& message) { return view::usage_error("swirlview", kUsage, message); }

}  // namespace

std::optional<int> read_view_options(int argc, char** argv, ViewOptions& o) {
  bool iterations_given = false;
  bool delay_given = false;
  enum { kSideBySide = kOwnOption, kHold, kDosPicture };
  static const std::vector<option> kOptions = with_shared_options({
      {"output", required_argument, nullptr, 'o'},
      {"iterations", required_argument, nullptr, 'k'},
      {"frames", required_argument, nullptr, 'f'},
      {"delay", required_argument, nullptr, 'd'},
      {"hold", required_argument, nullptr, kHold},
      {"side-by-side", no_argument, nullptr, kSideBySide},
      {"dos-picture", required_argument, nullptr, kDosPicture},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
  });
  opterr = 0;  // messages of our own, with the usage line
  for (int c; (c = getopt_long(argc, argv, ":i:o:b:k:f:d:s:hV", kOptions.data(), nullptr)) != -1;) {
    std::string error;
    if (read_shared_option(c, optarg, o.shared, error)) {
      if (!error.empty()) return usage_error(error);
      continue;
    }
    std::optional<std::string> err;
    switch (c) {
      case 'o':
        if (*optarg == '\0') return usage_error("empty output name");
        o.output = optarg;
        break;
      case 'k':
        iterations_given = true;
        err = read_count("--iterations", optarg, 1, 100000, o.iterations);
        break;
      case 'f':
        err = read_count("--frames", optarg, 1, 9999, o.frames);
        break;
      case 'd':
        delay_given = true;
        err = read_count("--delay", optarg, 1, 65535, o.delay, " hundredths of a second");
        break;
      case kHold:
        err = read_count("--hold", optarg, 1, 65535, o.hold, " hundredths of a second");
        break;
      case kSideBySide:
        o.side_by_side = true;
        break;
      case kDosPicture:
        if (*optarg == '\0') return usage_error("empty directory name");
        o.dos_dir = optarg;
        break;
      case 'h':
        return print_to_stdout("swirlview", std::string(kUsage) + "\n" + kHelp + kPictureHelp + kHelpEnd);
      case 'V':
        return print_to_stdout("swirlview", std::string("swirlview ") + SWIRL_VERSION + "\n");
      default:
        return usage_error(getopt_mistake(c, argv));
    }
    if (err) return usage_error(*err);
  }
  if (argc - optind > 1) return usage_error("more than one table given");
  if (o.shared.params_given && optind < argc) {
    return usage_error("--cang and --crad compute the table; no TABLE with them");
  }
  if (o.frames > 0 && iterations_given) return usage_error("--frames and --iterations exclude each other");
  o.table_path = optind < argc ? argv[optind] : kTableFileName;
  if (o.table_path.empty()) return usage_error("empty table name");
  if (is_stdio(o.table_path) && is_stdio(o.shared.input)) {
    return usage_error("the table and the picture cannot both be '-'");
  }
  if (o.frames > 0 && is_stdio(o.output)) return usage_error("--frames writes numbered files, not to '-'");
  o.gif = is_gif(o.output);
  // The format follows the name: nothing is written under a name that says
  // another. A name without an extension (a device such as /dev/stdout) is
  // PNG, as '-' is.
  if (!o.gif && !ends_in(o.output, ".png") && has_extension(o.output)) {
    return usage_error("'" + o.output + "': the output's name must end in .png or .gif");
  }
  if ((delay_given || o.hold > 0) && !(o.gif && o.frames > 0)) {
    return usage_error("--delay and --hold are for a GIF animation: --frames N --output NAME.gif");
  }
#ifndef SWIRL_HAVE_GIF
  if (o.gif) return usage_error(".gif output is not available: swirlview was built without giflib");
#endif
  return std::nullopt;
}

}  // namespace swirl::view
