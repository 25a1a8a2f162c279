// Replacing a file so that it is never lost or left half-written: the new
// contents go to a temporary file beside it, are synced, and are renamed over
// it. A reader sees the old file or the complete new one, nothing between.
// One implementation for POSIX systems (replace_file_posix.cc), one for
// Windows (replace_file_windows.cc).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace swirl {

struct ReplaceError {
  std::string file;  // the path given, with " -> target" where it is a link
  const char* step;  // "create", "write", "sync", "close", "rename", ...
  int err;           // errno (on Windows, the system's error as its errno)
};

// Writes all size bytes to fd, going on after short writes and
// interruptions. Returns 0, or the errno of the write that failed.
int write_all(int fd, const void* data, std::size_t size);

// "FILE: STEP: REASON", REASON being the system's text for err.
std::string describe(const ReplaceError& error);

// The system's text for err, in buf (n bytes) or a static string; allocates
// nothing, and is safe in any thread.
const char* reason_text(int err, char* buf, std::size_t n);

// Replaces the file at path with size bytes of data. A symbolic link at path
// stays, and the file it leads to is replaced; a link that someone else
// planted in a sticky world-writable directory is not followed ("resolve
// link", EACCES). A new file gets mode 0666 less the umask; an existing one
// keeps its permission bits (0777) and, where the process may, its owner and
// group. A device, FIFO or socket at path is written into instead, with no
// temporary file. On any failure, and on any terminating signal (held off
// until the temporary file is gone), the temporary file is removed and path
// keeps its old contents.
std::optional<ReplaceError> replace_file(const std::string& path, const void* data, std::size_t size);

// Writes size bytes where replace_file is writing; returns 0 or an errno.
using PutBytes = std::function<int(const void* data, std::size_t size)>;

// The same, with the contents that produce writes through put, piece by
// piece, so that they need not be held in memory. put fails with EINTR once
// a terminating signal is waiting, which is acted on when the temporary file
// is gone. produce returns 0, or an errno to give up with (put's, or one of
// its own): the error's step is then "write".
std::optional<ReplaceError> replace_file_with(const std::string& path,
                                              const std::function<int(const PutBytes&)>& produce);

// The signals that replace_file holds while its temporary file exists: the
// catchable ones whose default action ends the process. A caller that makes
// a set of files can hold them too, to remove the set when one arrives.
// None on Windows, where the console's control events are held instead.
std::vector<int> terminating_signals();

}  // namespace swirl
