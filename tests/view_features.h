// What this build of swirlview reads and writes: for each optional library,
// "" where it is built in, else why a test row that needs it skips.
#pragma once

namespace swirl::testing {

#ifdef SWIRL_HAVE_JPEG
constexpr const char* kNoJpeg = "";
#else
constexpr const char* kNoJpeg = "swirlview was built without libjpeg";
#endif
#ifdef SWIRL_HAVE_GIF
constexpr const char* kNoGif = "";
#else
constexpr const char* kNoGif = "swirlview was built without giflib";
#endif
#ifdef SWIRL_HAVE_WEBP
constexpr const char* kNoWebp = "";
#else
constexpr const char* kNoWebp = "swirlview was built without libwebp";
#endif

}  // namespace swirl::testing
