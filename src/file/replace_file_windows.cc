// Safe replacement of a file on Windows: write a temporary file beside the
// target (created exclusively under a random name), flush it to the disk
// with FlushFileBuffers, and move it over the target with MoveFileExW
// (MOVEFILE_REPLACE_EXISTING, and MOVEFILE_WRITE_THROUGH so that the call
// returns only once the move is on the disk). On every failure the
// temporary file is removed and the target keeps its old contents.
//
// Ctrl+C, Ctrl+Break and the closing of the console (the console's control
// events, Windows' terminating signals) are held while a temporary file
// exists: a handler, registered at the first write and left in place, lets
// an event that arrives then wait until every write in the process has
// removed its temporary file, and then hands it on to the next handler, in
// the end the system's, which ends the process. Outside a write it hands
// every event on at once. A write that sees an event waiting gives up
// before the move, as a POSIX write does on a held signal.
//
// The new file gets the directory's inherited permissions and ordinary
// attributes. A character device or pipe in the way (NUL, CON) is written
// into instead, with no temporary file. A symbolic link at the path is
// replaced by the file, not followed. Paths are in the ANSI code page, as
// the C library's fopen takes them; a system error is given as the errno
// that stands for it.
#define _CRT_RAND_S  // rand_s, from the system's random number generator
#include <io.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "file/replace_file.h"

namespace swirl {

namespace {

// The errno that stands for a system error, as the C library maps its own.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE: case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY: case ERROR_NETWORK_ACCESS_DENIED: case ERROR_CANNOT_MAKE: case ERROR_DRIVE_LOCKED:
      return EACCES;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_BROKEN_PIPE: case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_INVALID_PARAMETER: case ERROR_INVALID_NAME: case ERROR_DIRECTORY:
      return EINVAL;
    default:
      return EIO;
  }
}

int last_errno() { return errno_of(GetLastError()); }

// The console's control events, held while any write of the process has a
// temporary file: how many writes do, and whether an event waits for them.
SRWLOCK held_lock = SRWLOCK_INIT;
CONDITION_VARIABLE writes_done = CONDITION_VARIABLE_INIT;
int writers = 0;
bool event_waiting = false;
bool handler_registered = false;

BOOL WINAPI on_console_control(DWORD) {
  AcquireSRWLockExclusive(&held_lock);
  if (writers > 0) {
    event_waiting = true;
    while (writers > 0) SleepConditionVariableSRW(&writes_done, &held_lock, INFINITE, 0);
    event_waiting = false;
  }
  ReleaseSRWLockExclusive(&held_lock);
  return FALSE;  // handed on: the next handler, in the end the system's, acts on it
}

class HeldControlEvents {
 public:
  HeldControlEvents() {
    AcquireSRWLockExclusive(&held_lock);
    if (!handler_registered) handler_registered = SetConsoleCtrlHandler(on_console_control, TRUE) != 0;
    ++writers;
    ReleaseSRWLockExclusive(&held_lock);
  }
  ~HeldControlEvents() { release(); }
  HeldControlEvents(const HeldControlEvents&) = delete;
  HeldControlEvents& operator=(const HeldControlEvents&) = delete;

  bool pending() const {
    AcquireSRWLockShared(&held_lock);
    const bool waiting = event_waiting;
    ReleaseSRWLockShared(&held_lock);
    return waiting;
  }

  // The temporary file is gone: a waiting event may go on.
  void release() {
    if (released_) return;
    released_ = true;
    AcquireSRWLockExclusive(&held_lock);
    if (--writers == 0) WakeAllConditionVariable(&writes_done);
    ReleaseSRWLockExclusive(&held_lock);
  }

 private:
  bool released_ = false;
};

bool to_wide(const std::string& path, std::wstring& wide) {
  const int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<std::size_t>(n));
  if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), n) != n) return false;
  wide.pop_back();  // the terminating zero
  return true;
}

// A name beside target that nobody else is likely to pick; the exclusive
// create makes a clash harmless anyway.
std::wstring temporary_name(const std::wstring& target) {
  static const wchar_t kChars[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr unsigned kCount = sizeof kChars / sizeof kChars[0] - 1;
  unsigned int r = 0, s = 0;
  if (rand_s(&r) != 0 || rand_s(&s) != 0) {
    r = static_cast<unsigned int>(GetTickCount64()) ^ (GetCurrentProcessId() << 16);
    s = GetCurrentThreadId();
  }
  unsigned long long v = (static_cast<unsigned long long>(r) << 32) | s;
  std::wstring name = target + L".tmp-";
  for (int i = 0; i < 6; ++i, v /= kCount) name += kChars[v % kCount];
  return name;
}

int write_handle(HANDLE h, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    DWORD n = 0;
    if (!WriteFile(h, p, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &n, nullptr)) return last_errno();
    p += n;
    size -= n;
  }
  return 0;
}

// Writes into a character device or pipe as a plain open would; returns
// false, leaving error unset, where path is not one.
bool write_into_device(const std::wstring& path, const std::string& file,
                       const std::function<int(const PutBytes&)>& produce, std::optional<ReplaceError>& error) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;  // not there, or a file not to be opened so: replaced as usual
  const DWORD type = GetFileType(h);
  if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) {
    CloseHandle(h);
    return false;
  }
  const int err = produce([h](const void* data, std::size_t size) { return write_handle(h, data, size); });
  CloseHandle(h);
  if (err != 0) error = ReplaceError{file, "write", err};
  return true;
}

}  // namespace

const char* reason_text(int err, char* buf, std::size_t n) {
  if (n == 0 || strerror_s(buf, n, err) != 0) return "";
  return buf;
}

std::string describe(const ReplaceError& error) {
  char buf[256];
  return error.file + ": " + error.step + ": " + reason_text(error.err, buf, sizeof buf);
}

int write_all(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const int n = _write(fd, p, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

std::vector<int> terminating_signals() { return {}; }

std::optional<ReplaceError> replace_file(const std::string& path, const void* data, std::size_t size) {
  return replace_file_with(path, [data, size](const PutBytes& put) { return put(data, size); });
}

std::optional<ReplaceError> replace_file_with(const std::string& path,
                                              const std::function<int(const PutBytes&)>& produce) {
  std::wstring target;
  if (!to_wide(path, target)) return ReplaceError{path, "convert name", EINVAL};
  {
    std::optional<ReplaceError> error;
    if (write_into_device(target, path, produce, error)) return error;
  }

  HeldControlEvents held;

  std::wstring temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = temporary_name(target);
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100) {
        return ReplaceError{path, "create", errno_of(error)};
      }
    }
  }
  auto fail = [&](const char* step, int err) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    DeleteFileW(temp.c_str());
    return ReplaceError{path, step, err};
  };

  const auto put = [h, &held](const void* data, std::size_t size) {
    return held.pending() ? EINTR : write_handle(h, data, size);
  };
  if (int err = produce(put)) return fail("write", err);
  if (!FlushFileBuffers(h)) return fail("sync", last_errno());
  const BOOL closed = CloseHandle(h);
  h = INVALID_HANDLE_VALUE;
  if (!closed) return fail("close", last_errno());

  // Last point at which the old file is still in place: a control event
  // that came in meanwhile is honoured here, without a leftover.
  if (held.pending()) return fail("replace", EINTR);
  if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail("rename", last_errno());
  }
  return std::nullopt;
}

}  // namespace swirl
