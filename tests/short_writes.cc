// A preload for the fault-injection tests: every write to a file other than
// the standard streams writes at most 1000 bytes, as a kernel may, so that
// the writer must loop to get its data out whole.
#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>

extern "C" ssize_t write(int fd, const void* buf, std::size_t count) {
  using Write = ssize_t (*)(int, const void*, std::size_t);
  static const auto real_write = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  if (fd > 2 && count > 1000) count = 1000;
  return real_write(fd, buf, count);
}
