# Runs swirlgen with no arguments in an empty directory and checks the
# SHA-256 of the table it leaves.
set(want 5a4aee1961450d42a90fdc7fea2c22c32a646f4ce1a6db1397c3be58ad046f45)
file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR})
execute_process(COMMAND ${SWIRLGEN} WORKING_DIRECTORY ${WORKDIR} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "swirlgen exited with ${status}")
endif()
file(SHA256 ${WORKDIR}/vorl.dat got)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "vorl.dat has SHA-256 ${got}, want ${want}")
endif()
