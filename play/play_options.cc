// Reading swirlplay's command line: the options it shares with swirlview,
// its own, and CANG and CRAD, where a negative number needs "--" before it.
// Each mistake is one line and the usage, with status 2.
#include "play_options.h"

#include <cstring>
#include <string>
#include <vector>

#include "standard_output.h"
#include "swirl.h"
#include "table.h"

namespace swirl::play {

using view::Params;
using view::print_to_stdout;

namespace {

constexpr const char* kUsage =
    "usage: swirlplay [--input PICTURE] [--background RRGGBB] [--resize fit|fill|stretch]\n"
    "                 [--dither none|ordered|fs] [--scale S] [--fps N] [--paused]\n"
    "                 [--animate | --repeat] [--table FILE | --cang CANG --crad CRAD | [--] CANG CRAD]\n";

// The help is put together in the "h" case: kUsage, a blank line, this text, view::kPictureHelp,
// kHelpEnd, kKeys and kExitStatus. This piece therefore stops in the middle of the option list,
// with no blank line at its end.
constexpr const char* kHelp =
    "Runs the swirl live in a window. It starts animated: CANG and CRAD swing\n"
    "about their values and every frame is a new table applied to the picture.\n"
    "Repeated (the a key, --repeat, or a --table file), every frame applies the\n"
    "table to the screen, the result becoming the next screen. Without --table\n"
    "the table is computed from CANG and CRAD (default 400 and 1.5), as swirlgen\n"
    "computes it; put -- before a negative CANG, or give it as --cang=CANG.\n"
    "\n"
    "  -i, --input PICTURE      the source picture, PNG, JPEG, GIF, WebP or BMP\n"
    "                           (default: a test card); one of another size or\n"
    "                           format is resampled to 320 x 200 and its colours\n"
    "                           put in a palette of 256\n";

// After kPictureHelp.
constexpr const char* kHelpEnd =
    "      --cang CANG          the twist divisor to start with (default 400)\n"
    "      --crad CRAD          the radial offset to start with (default 1.5)\n"
    "  -s, --scale S            enlarge the window by a whole factor, 1 to 16\n"
    "                           (default 3; at most what the display has room for)\n"
    "      --fps N              frames a second, 0 to 1000; 0 is as fast as possible\n"
    "                           (default 70)\n"
    "      --paused             start paused\n"
    "  -a, --animate            start animated, the parameters moving by themselves\n"
    "                           (the default without --table)\n"
    "      --repeat             start with the table applied to the screen again\n"
    "                           and again (the default with --table)\n"
    "  -t, --table FILE         run a table file (- for standard input) instead of\n"
    "                           computing one\n"
    "  -h, --help               show this help\n"
    "  -V, --version            show the version\n"
    "\n";

constexpr const char* kKeys =
    "Keys:\n"
    "  Right / Left   more / less twist (cang divided / multiplied by 1.25; from 0,\n"
    "                 an infinity or a NaN, cang starts again at 400 with its sign)\n"
    "  n              turn the other way (cang negated)\n"
    "  Up / Down      sources further out / further in (crad + / - 0.25)\n"
    "  a              animated or repeated: animated, crad and cang swing about\n"
    "                 their values and every frame is a new table applied to the\n"
    "                 source picture; repeated, every frame applies the table to\n"
    "                 the screen\n"
    "  r              restore the source picture\n"
    "  Space          pause and resume\n"
    "  .              one frame, while paused\n"
    "  s              save the table of the parameters shown as vorl.dat\n"
    "  p              save the screen as swirlplay-NNNN.png\n"
    "  h, F1          show or hide the keys over the picture\n"
    "  q, Escape      quit\n";

constexpr const char* kExitStatus =
    "Exit status: 0 when quit, 1 when a file cannot be read or no window can be\n"
    "opened, 2 for a usage error.\n";

// Options without a letter of their own count up from view::kOwnOption; the others reuse their
// letter as the value, so that "-a" and "--animate" reach the same case.
enum { kFps = view::kOwnOption, kPaused, kRepeat };
// Both getopt_long and the loop in value_follows run until an entry with a null name, so the
// finished vector must end in one; this list does not hold it.
const std::vector<option> kOptions = view::with_shared_options({
    {"fps", required_argument, nullptr, kFps},
    {"paused", no_argument, nullptr, kPaused},
    {"animate", no_argument, nullptr, 'a'},
    {"repeat", no_argument, nullptr, kRepeat},
    {"table", required_argument, nullptr, 't'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
});
// The leading colon makes getopt return ":" for a missing value, apart from "?" for an unknown
// option. A colon after a letter means that it takes a value; value_follows reads the same string,
// so both follow a change here.
constexpr const char* kShortOptions = ":i:b:s:t:ahV";

// The status returned converts to the optional that read_play_options returns, so "return
// usage_error(...)" both tells the mistake and ends the run.
int usage_error(const std::string& message) { return view::usage_error("swirlplay", kUsage, message); }

// Whether text reads as a negative number, which getopt would take for
// options: a minus, then a digit, a point, "inf" or "nan".
bool looks_negative(const char* text) {
  // A lone "-" names standard input and is no number. The test for the end also has to come before
  // strchr, which would find a terminating zero in its digit string and report a match.
  if (text[0] != '-' || text[1] == '\0') return false;
  return std::strchr("0123456789.", text[1]) != nullptr || std::strncmp(text + 1, "inf", 3) == 0 ||
         std::strncmp(text + 1, "nan", 3) == 0;
}

// Whether the argument after arg is arg's value, as getopt takes it: arg is
// a short option with a value ("-s"), or a long one or getopt's abbreviation
// of it ("--scale", "--sc") without "=".
bool value_follows(const char* arg) {
  if (arg[0] != '-' || arg[1] == '\0') return false;
  if (arg[1] != '-') {
    const char* o = std::strchr(kShortOptions, arg[1]);
    // "-s" alone takes the next argument, while "-s3" already carries its value.
    return arg[2] == '\0' && o != nullptr && arg[1] != ':' && o[1] == ':';
  }
  const char* name = arg + 2;
  if (std::strchr(name, '=') != nullptr) return false;
  const std::size_t n = std::strlen(name);
  bool any = false, all = true;
  for (const option* o = kOptions.data(); o->name != nullptr; ++o) {
    if (std::strncmp(o->name, name, n) != 0) continue;
    // A full name decides at once, even where it is also the start of a longer one, as in getopt.
    if (std::strlen(o->name) == n) return o->has_arg == required_argument;
    any = true;
    all = all && o->has_arg == required_argument;
  }
  // An abbreviation counts only if every name it begins takes a value: "--re" matches "repeat",
  // which takes none, so nothing is skipped after it. Whether an abbreviation is ambiguous is left
  // for getopt to report.
  return any && all;
}

}  // namespace

// Works in three stages: a scan for negative numbers, the getopt loop, then the rules between
// options and numbers. On an early return o may be partly filled. getopt's position, optind, is
// global and not reset here, so this is for one command line per process.
std::optional<int> read_play_options(int argc, char** argv, PlayOptions& o) {
  // A negative CANG would be read as options ("-400", "-inf"): it goes after
  // "--". An option's own value ("--scale -1") is that option's business.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (value_follows(argv[i])) {
      // Steps over the value. Where it is missing, i ends beyond argc and the loop stops before
      // argv is read again.
      ++i;
    } else if (looks_negative(argv[i])) {
      return usage_error(std::string("'") + argv[i] + "': put -- before a negative number");
    }
  }
  opterr = 0;  // messages of our own, with the usage line
  for (int c; (c = getopt_long(argc, argv, kShortOptions, kOptions.data(), nullptr)) != -1;) {
    std::string error;
    // The shared options are tried first; true means that c was one of them, with error set where
    // its value was bad. Only the rest reach the switch.
    if (view::read_shared_option(c, optarg, o.shared, error)) {
      if (!error.empty()) return usage_error(error);
      continue;
    }
    switch (c) {
      case kFps:
        if (const auto err = view::read_count("--fps", optarg, 0, 1000, o.fps)) return usage_error(*err);
        break;
      case kPaused:
        o.paused = true;
        break;
      case 'a':
        o.animate = true;
        break;
      case kRepeat:
        // The last of --animate and --repeat wins. With neither, animate stays empty, which is
        // distinct from both.
        o.animate = false;
        break;
      case 't':
        // An empty path stands for "no table file" in the checks below, so "--table=" would
        // otherwise pass as if it had not been given.
        if (*optarg == '\0') return usage_error("empty table name");
        o.table_path = optarg;
        break;
      case 'h':
        // Ends the run at once: later arguments are not read, but a mistake before it, or an
        // unprotected negative number anywhere before "--", has already been reported.
        return print_to_stdout("swirlplay", std::string(kUsage) + "\n" + kHelp + view::kPictureHelp + kHelpEnd + kKeys +
                                                "\n" + kExitStatus);
      case 'V':
        return print_to_stdout("swirlplay", std::string("swirlplay ") + SWIRL_VERSION + "\n");
      default:
        return usage_error(view::getopt_mistake(c, argv));
    }
  }
  const std::string& table_path = o.table_path;
  const bool params_given = o.shared.params_given;
  Params& params = o.shared.params;
  // optind is now the first argument that is no option. For "swirlplay -s 2 -- -400 1.5", argc is
  // 6 and optind 4, which leaves 2 numbers.
  const int numbers = argc - optind;
  if (numbers != 0 && numbers != 2) return usage_error("give both CANG and CRAD, or neither");
  // These rules wait until all options are read, so the order on the command line does not matter.
  if (numbers == 2 && !table_path.empty()) return usage_error("--table and CANG CRAD exclude each other");
  if (params_given && !table_path.empty()) return usage_error("--table and --cang, --crad exclude each other");
  if (params_given && numbers == 2) return usage_error("--cang, --crad and CANG CRAD: give the parameters once");
  // Standard input can be consumed only once, so it cannot supply both the table and the picture.
  if (table_path == "-" && o.shared.input == "-")
    return usage_error("--table - and --input - both name standard input");
  if (numbers == 2) {
    if (const auto err = view::read_param("CANG", argv[optind], params.cang)) return usage_error(*err);
    if (const auto err = view::read_param("CRAD", argv[optind + 1], params.crad)) return usage_error(*err);
  }
  return std::nullopt;
}

}  // namespace swirl::play
