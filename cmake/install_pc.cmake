# Writes swirl.pc for the prefix being installed into and installs it, at
# install time (included by the install rule, which sets swirl_pc_template,
# swirl_pc_file, swirl_pc_libdir, swirl_pc_includedir, PROJECT_VERSION and
# SWIRL_PC_RELOCATABLE). The prefix is the real one, /usr for the packages,
# so that pkg-config drops the system folders; or, relocatable, found from
# the file's own folder, LIBDIR/pkgconfig.
set(pc_folder "${swirl_pc_libdir}/pkgconfig")
if(NOT IS_ABSOLUTE "${pc_folder}")
  set(pc_folder "${CMAKE_INSTALL_PREFIX}/${pc_folder}")
endif()
if(SWIRL_PC_RELOCATABLE)
  file(RELATIVE_PATH up "${pc_folder}" "${CMAKE_INSTALL_PREFIX}")
  set(swirl_pc_prefix "\${pcfiledir}/${up}")
else()
  set(swirl_pc_prefix "${CMAKE_INSTALL_PREFIX}")
endif()
foreach(dir libdir includedir)
  if(NOT IS_ABSOLUTE "${swirl_pc_${dir}}")
    set(swirl_pc_${dir} "\${prefix}/${swirl_pc_${dir}}")
  endif()
endforeach()
configure_file("${swirl_pc_template}" "${swirl_pc_file}" @ONLY)
file(INSTALL DESTINATION "${pc_folder}" TYPE FILE FILES "${swirl_pc_file}")
