// The C interface's file writing (include/swirl.h) over the safe
// replacement of files, on POSIX systems and Windows: kept apart from the
// table's functions, which a build for WebAssembly takes alone.
#include <algorithm>
#include <cstring>
#include <string>

#include "file/replace_file.h"
#include "swirl.h"

using namespace swirl;

namespace {

int fail(const std::optional<ReplaceError>& err, struct swirl_file_error* error) {
  if (!err) return 0;
  if (error != nullptr) {
    error->step = err->step;
    error->err = err->err;
    const std::size_t n = std::min(err->file.size(), sizeof error->file - 1);
    std::memcpy(error->file, err->file.data(), n);
    error->file[n] = '\0';
  }
  return -1;
}

// The writer's put, handed to a C producer as a function and its context.
int put_through(void* put_context, const void* data, size_t size) {
  return (*static_cast<const PutBytes*>(put_context))(data, size);
}

}  // namespace

extern "C" {

int swirl_write_file(const char* path, const void* data, size_t size, struct swirl_file_error* error) {
  return fail(replace_file(path, data, size), error);
}

int swirl_write_file_with(const char* path, swirl_produce_fn produce, void* context, struct swirl_file_error* error) {
  return fail(replace_file_with(path,
                                [produce, context](const PutBytes& put) {
                                  return produce(context, put_through, const_cast<PutBytes*>(&put));
                                }),
              error);
}

size_t swirl_terminating_signals(int* signals, size_t n) {
  const std::vector<int> set = terminating_signals();
  for (size_t i = 0; i < std::min(n, set.size()); ++i) signals[i] = set[i];
  return set.size();
}

int swirl_write_all(int fd, const void* data, size_t size) { return write_all(fd, data, size); }

char* swirl_describe_file_error(const struct swirl_file_error* error, char* buf, size_t n) {
  if (n == 0) return buf;
  const std::string text = describe(ReplaceError{error->file, error->step, error->err});
  const std::size_t k = std::min(text.size(), n - 1);
  std::memcpy(buf, text.data(), k);
  buf[k] = '\0';
  return buf;
}

}  // extern "C"
