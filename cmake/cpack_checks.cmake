# Read by cpack before it makes the packages: they install into /usr, with
# the libraries in the multiarch folder, which only a build configured for
# /usr has (the deb preset); another build's packages would put them in
# /usr/lib, so cpack stops and says so.
if(NOT CPACK_SWIRL_INSTALL_PREFIX STREQUAL "/usr" OR NOT CPACK_SWIRL_INSTALL_LIBDIR MATCHES "^lib/[^/]+-[^/]+$")
  message(FATAL_ERROR "the Debian packages need a build configured for /usr (this one is for "
                      "${CPACK_SWIRL_INSTALL_PREFIX}, libraries in ${CPACK_SWIRL_INSTALL_LIBDIR}): "
                      "cmake --preset deb && cmake --build --preset deb && cpack --preset deb")
endif()
