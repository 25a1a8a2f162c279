// The C interface's file writing (include/swirl.h) over the safe
// replacement of files, on POSIX systems and Windows: kept apart from the
// table's functions, which a build for WebAssembly takes alone.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "file/replace_file.h"
#include "swirl.h"

using namespace swirl;

namespace {

// Fills *error (when not NULL) and returns -1; nothing is allocated.
int report(struct swirl_file_error* error, const char* file, std::size_t size, const char* step, int err) {
  if (error != nullptr) {
    error->step = step;
    error->err = err;
    const std::size_t n = std::min(size, sizeof error->file - 1);
    std::memcpy(error->file, file, n);
    error->file[n] = '\0';
  }
  return -1;
}

int fail(const std::optional<ReplaceError>& err, struct swirl_file_error* error) {
  if (!err) return 0;
  return report(error, err->file.data(), err->file.size(), err->step, err->err);
}

// A NULL where an argument is needed: refused, the error saying so.
int refuse(struct swirl_file_error* error) { return report(error, "", 0, "check arguments", EINVAL); }

// The writer's put, handed to a C producer as a function and its context.
int put_through(void* put_context, const void* data, size_t size) {
  return (*static_cast<const PutBytes*>(put_context))(data, size);
}

// Every entry point catches at the boundary: an allocation that fails (the
// path's copies, a C++ producer's own) is reported as ENOMEM, step
// "allocate", never thrown through a C caller.
template <typename F>
int guarded(struct swirl_file_error* error, const char* path, F&& write) {
  try {
    return fail(write(), error);
  } catch (const std::bad_alloc&) {
    return report(error, path, std::strlen(path), "allocate", ENOMEM);
  } catch (...) {
    return report(error, path, std::strlen(path), "allocate", EINVAL);
  }
}

}  // namespace

extern "C" {

int swirl_write_file(const char* path, const void* data, size_t size, struct swirl_file_error* error) {
  if (path == nullptr || (data == nullptr && size > 0)) return refuse(error);
  return guarded(error, path, [&] { return replace_file(path, data, size); });
}

int swirl_write_file_with(const char* path, swirl_produce_fn produce, void* context, struct swirl_file_error* error) {
  if (path == nullptr || produce == nullptr) return refuse(error);
  return guarded(error, path, [&] {
    return replace_file_with(path, [produce, context](const PutBytes& put) {
      return produce(context, put_through, const_cast<PutBytes*>(&put));
    });
  });
}

size_t swirl_terminating_signals(int* signals, size_t n) {
  const std::vector<int> set = terminating_signals();
  for (size_t i = 0; signals != nullptr && i < std::min(n, set.size()); ++i) signals[i] = set[i];
  return set.size();
}

int swirl_write_all(int fd, const void* data, size_t size) {
  if (data == nullptr && size > 0) return EINVAL;
  return write_all(fd, data, size);
}

char* swirl_describe_file_error(const struct swirl_file_error* error, char* buf, size_t n) {
  if (buf == nullptr || n == 0) return buf;
  // Built in buf itself, with nothing allocated: the file name up to its
  // terminator or the array's end, whichever comes first, and the step
  // where there is one.
  std::size_t k = 0;
  const auto add = [&](const char* text, std::size_t len) {
    const std::size_t m = std::min(len, n - 1 - k);
    std::memcpy(buf + k, text, m);
    k += m;
  };
  const auto add_text = [&](const char* text) { add(text, std::strlen(text)); };
  if (error == nullptr) {
    add_text("no error given");
  } else {
    add(error->file, strnlen(error->file, sizeof error->file));
    add_text(": ");
    add_text(error->step != nullptr ? error->step : "(no step)");
    add_text(": ");
    char reason[256];
    add_text(reason_text(error->err, reason, sizeof reason));
  }
  buf[k] = '\0';
  return buf;
}

}  // extern "C"
