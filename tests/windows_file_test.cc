// The library's file writing and number reading on Windows, through the C
// interface, run there or under wine: a table of cases in scratch
// directories, each printed as "ok", "FAILED" with the reason, or
// "skipped" with the reason; the status is 1 when one failed.
//
//   windows_file_test              the table
//   windows_file_test hold DIR     writes DIR\vorl.dat and waits, half
//                                  written, for a console control event
//                                  (Ctrl+C); tests/windows_runs.sh sends it
#include <direct.h>
#include <windows.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "swirl.h"

namespace {

// A fresh directory under the system's temporary directory, removed with
// the files in it.
class ScratchDir {
 public:
  ScratchDir() {
    char base[MAX_PATH + 1];
    GetTempPathA(sizeof base, base);
    for (unsigned k = GetTickCount() ^ GetCurrentProcessId();; ++k) {
      path_ = std::string(base) + "swirl-test-" + std::to_string(k);
      if (CreateDirectoryA(path_.c_str(), nullptr)) break;
    }
  }
  ~ScratchDir() {
    for (const std::string& name : names()) {
      const std::string p = *this / name;
      SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileA(p.c_str())) RemoveDirectoryA(p.c_str());
    }
    RemoveDirectoryA(path_.c_str());
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA((path_ + "\\*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
      if (std::strcmp(d.cFileName, ".") != 0 && std::strcmp(d.cFileName, "..") != 0) out.push_back(d.cFileName);
    } while (FindNextFileA(h, &d));
    FindClose(h);
    return out;
  }

 private:
  std::string path_;
};

std::string slurp(const std::string& path) {
  std::string s;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

void put_file(const std::string& path, const std::string& contents) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(contents.data(), 1, contents.size(), f);
  std::fclose(f);
}

// What a write left in dir besides vorl.dat, "" where nothing.
std::string leftovers(const ScratchDir& dir) {
  std::string s;
  for (const std::string& name : dir.names()) {
    if (name != "vorl.dat") s += " " + name;
  }
  return s.empty() ? "" : "left behind:" + s;
}

std::string write_text(const std::string& path, const std::string& text, swirl_file_error& err) {
  if (swirl_write_file(path.c_str(), text.data(), text.size(), &err) == 0) return "";
  char buf[sizeof err.file + 256];
  return swirl_describe_file_error(&err, buf, sizeof buf);
}

// A failed replacement: the step it names, the earlier contents kept and
// no temporary file left.
std::string expect_kept(const ScratchDir& dir, const swirl_file_error& err, const char* step, int e,
                        const std::string& message, const std::function<std::string()>& earlier) {
  if (message.empty()) return "the write succeeded";
  if (std::strcmp(err.step, step) != 0 || (e != 0 && err.err != e)) return "the wrong failure: " + message;
  if (const std::string kept = earlier(); !kept.empty()) return kept;
  return leftovers(dir);
}

int cancel(void*, swirl_put_fn put, void* put_context) {
  put(put_context, "new", 3);
  return ECANCELED;
}

std::string bits_of(double v) {
  unsigned long long b;
  std::memcpy(&b, &v, sizeof b);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016llx", b);
  return buf;
}

struct Case {
  const char* name;
  std::function<std::string(const ScratchDir& dir)> run;  // "" when it holds, else why not; "skip: REASON"
};

const Case kCases[] = {
    {"a new file is written whole",
     [](const ScratchDir& dir) {
       swirl_file_error err;
       if (const std::string m = write_text(dir / "vorl.dat", "new table", err); !m.empty()) return m;
       if (slurp(dir / "vorl.dat") != "new table") return std::string("the file holds \"") + slurp(dir / "vorl.dat") + "\"";
       return leftovers(dir);
     }},
    {"an earlier file is replaced whole",
     [](const ScratchDir& dir) {
       put_file(dir / "vorl.dat", "an earlier, longer table");
       swirl_file_error err;
       if (const std::string m = write_text(dir / "vorl.dat", "new table", err); !m.empty()) return m;
       if (slurp(dir / "vorl.dat") != "new table") return std::string("the file holds \"") + slurp(dir / "vorl.dat") + "\"";
       return leftovers(dir);
     }},
    {"a directory in the way stays, and no temporary file is left",
     [](const ScratchDir& dir) {
       CreateDirectoryA((dir / "vorl.dat").c_str(), nullptr);
       swirl_file_error err;
       const std::string m = write_text(dir / "vorl.dat", "new table", err);
       return expect_kept(dir, err, "rename", EACCES, m, [&] {
         const DWORD a = GetFileAttributesA((dir / "vorl.dat").c_str());
         return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? "" : "the directory is gone";
       });
     }},
    {"a file held open without leave to delete it keeps its contents",
     [](const ScratchDir& dir) {
       put_file(dir / "vorl.dat", "old table");
       HANDLE h = CreateFileA((dir / "vorl.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
       swirl_file_error err;
       const std::string m = write_text(dir / "vorl.dat", "new table", err);
       CloseHandle(h);
       return expect_kept(dir, err, "rename", 0, m, [&] {
         return slurp(dir / "vorl.dat") == "old table" ? "" : "the earlier file changed";
       });
     }},
    {"a producer's failure keeps the earlier file, and is described with file, step and reason",
     [](const ScratchDir& dir) {
       put_file(dir / "vorl.dat", "old table");
       swirl_file_error err;
       const std::string path = dir / "vorl.dat";
       if (swirl_write_file_with(path.c_str(), cancel, nullptr, &err) == 0) return std::string("the write succeeded");
       char buf[sizeof err.file + 256];
       const std::string m = swirl_describe_file_error(&err, buf, sizeof buf);
       if (m != path + ": write: " + std::strerror(ECANCELED)) return "described as \"" + m + "\"";
       return expect_kept(dir, err, "write", ECANCELED, m, [&] {
         return slurp(dir / "vorl.dat") == "old table" ? "" : "the earlier file changed";
       });
     }},
    {"the NUL device is written into, not replaced",
     [](const ScratchDir& dir) {
       swirl_file_error err;
       if (const std::string m = write_text("NUL", "new table", err); !m.empty()) return m;
       return leftovers(dir);
     }},
    {"no signal is held on Windows",
     [](const ScratchDir&) {
       return swirl_terminating_signals(nullptr, 0) == 0 ? "" : "swirl_terminating_signals gives some";
     }},
    {"numbers read alike in a locale with a decimal comma",
     [](const ScratchDir&) -> std::string {
       if (std::setlocale(LC_ALL, "German_Germany.1252") == nullptr && std::setlocale(LC_ALL, "de-DE") == nullptr) {
         return "skip: no German locale here";
       }
       struct Text {
         const char* text;
         const char* bits;  // glibc's strtod in the "C" locale
       };
       const Text texts[] = {
           {"1.5", "3ff8000000000000"},        {"1,5", "3ff0000000000000"},
           {"0x1.8p1", "4008000000000000"},    {"-inf", "fff0000000000000"},
           {"nan(123)", "7ff800000000007b"},   {"1e-400", "0000000000000000"},
           {"2.4703282292062328e-324", "0000000000000001"}, {"1.7976931348623159e308", "7ff0000000000000"},
           {"  +.5e1x", "4014000000000000"},
       };
       std::string bad;
       for (const Text& t : texts) {
         double v = 7;
         if (swirl_read_param(t.text, &v) != 1 || bits_of(v) != t.bits) bad += std::string(" \"") + t.text + "\" gives " + bits_of(v);
       }
       std::setlocale(LC_ALL, "C");
       return bad;
     }},
};

// Writes dir\vorl.dat half, says so, and waits up to 20 s for the writer
// to report a waiting control event; prints how the write ended.
int hold(const std::string& dir) {
  const std::string path = dir + "\\vorl.dat";
  swirl_file_error err;
  const auto produce = [](void*, swirl_put_fn put, void* put_context) {
    if (const int e = put(put_context, "half", 4)) return e;
    std::printf("writing\n");
    std::fflush(stdout);
    for (int i = 0; i < 2000; ++i) {
      if (const int e = put(put_context, "", 0)) return e;
      Sleep(10);
    }
    return ETIMEDOUT;
  };
  if (swirl_write_file_with(path.c_str(), produce, nullptr, &err) == 0) {
    std::printf("written\n");
    return 0;
  }
  char buf[sizeof err.file + 256];
  std::printf("failed: %s\n", swirl_describe_file_error(&err, buf, sizeof buf));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "hold") == 0) return hold(argv[2]);
  int failed = 0;
  for (const Case& c : kCases) {
    ScratchDir dir;
    const std::string why = c.run(dir);
    if (why.rfind("skip: ", 0) == 0) {
      std::printf("skipped: %s: %s\n", c.name, why.c_str() + 6);
    } else if (why.empty()) {
      std::printf("ok: %s\n", c.name);
    } else {
      std::printf("FAILED: %s: %s\n", c.name, why.c_str());
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
