# What the installation and package tests ask of an installed program.

# Starts the program installed under `prefix` for a few seconds on Qt's offscreen
# platform, with a home, a configuration folder and a runtime folder under `scratch`,
# and fails unless it kept its settings in that configuration folder and wrote nothing
# under `prefix`. Run as root (as the tests are here), this is the case where the
# program could write beside itself and must not.
function(vorn_check_settings_stay_out_of prefix scratch)
  file(REMOVE_RECURSE "${scratch}")
  file(MAKE_DIRECTORY "${scratch}/home" "${scratch}/runtime")
  file(CHMOD "${scratch}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  file(GLOB_RECURSE before LIST_DIRECTORIES true "${prefix}/*")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "HOME=${scratch}/home"
      "XDG_CONFIG_HOME=${scratch}/xdg-config" "XDG_RUNTIME_DIR=${scratch}/runtime"
      QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "${prefix}/bin/vorn"
    WORKING_DIRECTORY "${scratch}" TIMEOUT 4 RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET)
  file(GLOB_RECURSE after LIST_DIRECTORIES true "${prefix}/*")
  list(REMOVE_ITEM after ${before})
  if(after)
    message(FATAL_ERROR "the installed program wrote beside itself: ${after}")
  endif()
  if(NOT EXISTS "${scratch}/xdg-config/vorn/config/.vorn.lock")
    message(FATAL_ERROR "the installed program kept no settings in XDG_CONFIG_HOME/vorn/config (${ran})")
  endif()
  file(REMOVE_RECURSE "${scratch}")
endfunction()

# Fails unless `path` is a manual page compressed as Debian wants it: gzip at its best,
# without the file's name or time in it.
function(vorn_check_compressed_manual path)
  file(READ "${path}" header LIMIT 9 HEX)
  # Magic 1f8b, deflate (08), no flags (no name), time 0, "best" (02).
  if(NOT header STREQUAL "1f8b08000000000002")
    message(FATAL_ERROR "${path} is not compressed with gzip -9n (${header})")
  endif()
endfunction()
