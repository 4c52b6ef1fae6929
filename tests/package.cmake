cmake_minimum_required(VERSION 3.25)
# Builds the Debian package from the build folder, as `cpack -G DEB` does, and looks
# inside as apt would: its name, version and description, the libraries
# dpkg-shlibdeps found, the files under /usr (every one of them the package's own, so
# that removing it leaves nothing, and no script that could touch the user's files),
# and the program in it answering --version and, run as root, keeping its settings in
# the user's folder rather than under /usr. Skips (exit 77) where dpkg-deb is not
# installed.
include(${CMAKE_CURRENT_LIST_DIR}/installed_program.cmake)
find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_DEB OR NOT DPKG_SHLIBDEPS)
  message(STATUS "skipped: dpkg-deb or dpkg-shlibdeps is not installed")
  cmake_language(EXIT 77)
endif()
set(out "${BINARY_DIR}/package-test")
file(REMOVE_RECURSE "${out}")
execute_process(COMMAND "${CPACK}" -G DEB -B "${out}" --config "${BINARY_DIR}/CPackConfig.cmake"
  RESULT_VARIABLE packed OUTPUT_VARIABLE log ERROR_VARIABLE log)
file(GLOB debs "${out}/vorn_${VERSION}_*.deb")
if(NOT packed EQUAL 0 OR NOT debs)
  message(FATAL_ERROR "cpack made no vorn_${VERSION}_<arch>.deb:\n${log}")
endif()
list(GET debs 0 deb)

execute_process(COMMAND "${DPKG_DEB}" -f "${deb}" Depends OUTPUT_VARIABLE depends)
foreach(needed IN ITEMS libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libpng16-16
    qt6-qpa-plugins qt6-translations-l10n)
  if(NOT depends MATCHES "${needed}")
    message(FATAL_ERROR "the package does not depend on ${needed}: ${depends}")
  endif()
endforeach()
execute_process(COMMAND "${DPKG_DEB}" -f "${deb}" Description OUTPUT_VARIABLE description)
if(NOT description MATCHES "^Sort pictures into folders by hand, one key press each\n Vorn shows [^\n]+\n( [^\n]+\n)* \.\n It reads ")
  message(FATAL_ERROR "the package's description lacks its summary line or paragraphs:\n${description}")
endif()
execute_process(COMMAND "${DPKG_DEB}" -I "${deb}" OUTPUT_VARIABLE control)
foreach(script IN ITEMS preinst postinst prerm postrm conffiles)
  if(control MATCHES " ${script}\n")
    message(FATAL_ERROR "the package holds a ${script}:\n${control}")
  endif()
endforeach()

execute_process(COMMAND "${DPKG_DEB}" -c "${deb}" OUTPUT_VARIABLE contents)
foreach(path IN ITEMS ./usr/bin/vorn ./usr/lib/vorn/vorn ./usr/lib/vorn/vorn-plugin-check ./usr/lib/vorn/dll/ifPNG.spi
    ./usr/lib/vorn/vorn.installed ./usr/share/applications/app.vorn.vorn.desktop
    ./usr/share/man/man1/vorn.1.gz ./usr/share/doc/vorn/copyright)
  string(REPLACE "." "\\." pattern "${path}")
  if(NOT contents MATCHES " ${pattern}( |\n)")
    message(FATAL_ERROR "the package lacks ${path}")
  endif()
endforeach()

execute_process(COMMAND "${DPKG_DEB}" -x "${deb}" "${out}/root" RESULT_VARIABLE unpacked)
execute_process(COMMAND "${out}/root/usr/bin/vorn" --version
  OUTPUT_VARIABLE version RESULT_VARIABLE ran)
if(NOT unpacked EQUAL 0 OR NOT ran EQUAL 0 OR NOT version STREQUAL "vorn ${VERSION}\n")
  message(FATAL_ERROR "the packaged vorn --version said '${version}' (${ran})")
endif()
vorn_check_compressed_manual("${out}/root/usr/share/man/man1/vorn.1.gz")
file(READ "${out}/root/usr/share/doc/vorn/copyright" copyright)
if(NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
  message(FATAL_ERROR "the copyright file is not in the machine-readable format")
endif()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}"
      "${out}/root/usr/share/applications/app.vorn.vorn.desktop"
    OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE valid)
  if(NOT valid EQUAL 0 OR NOT said STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${said}")
  endif()
endif()
vorn_check_settings_stay_out_of("${out}/root/usr" "${out}/user")
file(REMOVE_RECURSE "${out}")
