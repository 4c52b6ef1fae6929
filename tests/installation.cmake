cmake_minimum_required(VERSION 3.25)
# Installs the build into a prefix of its own and checks what a desktop expects there:
# the launcher on the PATH runs the program, which keeps its settings in the user's
# configuration folder and writes nothing beside itself, and the desktop entry and the
# AppStream data pass their validators without a word. Skips (exit 77) where a
# validator is not installed.
include(${CMAKE_CURRENT_LIST_DIR}/installed_program.cmake)
set(prefix "${BINARY_DIR}/installation-test")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BINARY_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(path IN ITEMS bin/vorn lib/vorn/vorn lib/vorn/vorn-plugin-check lib/vorn/dll/ifPNG.spi
    lib/vorn/vorn.installed share/doc/vorn/copyright
    share/applications/app.vorn.vorn.desktop share/icons/hicolor/scalable/apps/app.vorn.vorn.svg
    share/icons/hicolor/48x48/apps/app.vorn.vorn.png share/icons/hicolor/256x256/apps/app.vorn.vorn.png
    share/metainfo/app.vorn.vorn.metainfo.xml share/man/man1/vorn.1.gz
    share/man/ja/man1/vorn.1.gz share/vorn/translations/vorn_en.qm)
  if(NOT EXISTS "${prefix}/${path}")
    message(FATAL_ERROR "the installation lacks ${path}")
  endif()
endforeach()
file(READ_SYMLINK "${prefix}/bin/vorn" target)
if(NOT target STREQUAL "../lib/vorn/vorn")
  message(FATAL_ERROR "bin/vorn should be a relative link to ../lib/vorn/vorn, not ${target}")
endif()
execute_process(COMMAND "${prefix}/bin/vorn" --version OUTPUT_VARIABLE version RESULT_VARIABLE ran)
if(NOT ran EQUAL 0 OR NOT version STREQUAL "vorn ${VERSION}\n")
  message(FATAL_ERROR "bin/vorn --version said '${version}' (${ran})")
endif()
# Installed, the program finds its English under share/.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LC_ALL --unset=LANGUAGE --unset=LC_MESSAGES
    LANG=en_US.UTF-8 "${prefix}/bin/vorn" --help OUTPUT_VARIABLE usage RESULT_VARIABLE ran)
if(NOT ran EQUAL 0 OR NOT usage MATCHES "^Usage: vorn")
  message(FATAL_ERROR "bin/vorn --help under LANG=en_US.UTF-8 said '${usage}' (${ran})")
endif()
vorn_check_compressed_manual("${prefix}/share/man/man1/vorn.1.gz")
vorn_check_compressed_manual("${prefix}/share/man/ja/man1/vorn.1.gz")
vorn_check_settings_stay_out_of("${prefix}" "${BINARY_DIR}/installation-test-user")
file(READ "${prefix}/share/metainfo/app.vorn.vorn.metainfo.xml" metainfo)
if(NOT metainfo MATCHES "release version=\"${VERSION}\"")
  message(FATAL_ERROR "the AppStream data does not name version ${VERSION}")
endif()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
if(NOT DESKTOP_FILE_VALIDATE OR NOT APPSTREAMCLI)
  message(STATUS "skipped: desktop-file-validate or appstreamcli is not installed")
  cmake_language(EXIT 77)
endif()
execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${prefix}/share/applications/app.vorn.vorn.desktop"
  OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE valid)
if(NOT valid EQUAL 0 OR NOT said STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${said}")
endif()
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --pedantic
    "${prefix}/share/metainfo/app.vorn.vorn.metainfo.xml"
  OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE valid)
if(NOT valid EQUAL 0 OR NOT said MATCHES "^[^\n]*Validation was successful\\.\n*$")
  message(FATAL_ERROR "appstreamcli validate: ${said}")
endif()
message(STATUS "The installation holds everything, and its desktop files validate.")
