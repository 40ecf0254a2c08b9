# Installing and packaging: `cmake --install` puts the game, its manual page,
# a desktop entry and the README in the usual places, and `cpack -G DEB` in
# the build tree turns the same install into a Debian package.

include(GNUInstallDirs)

# Debian keeps games in /usr/games; everywhere else bin/ is the place.
option(TRELK_GAMES_LAYOUT "Install the game into games/ as Debian's games are" OFF)
if(TRELK_GAMES_LAYOUT)
  set(TRELK_INSTALL_BINDIR games)
else()
  set(TRELK_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
endif()
# The sound helper is no command of its own: it goes under libexec, as
# Debian's policy and lintian want a package's internal programs, in the
# games layout too.
set(TRELK_INSTALL_HELPERDIR ${CMAKE_INSTALL_LIBEXECDIR}/trelk)
# GNUInstallDirs would name the folder after the project, "Trelk"; a Debian
# package's documentation lives under the package's own lower-case name.
set(TRELK_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/trelk)

# Manual pages are installed compressed, and without a time stamp in the
# gzip header, so that two builds of one source give the same package.
find_program(TRELK_GZIP gzip REQUIRED)
set(TRELK_MAN_PAGE ${PROJECT_SOURCE_DIR}/docs/trelk.6)
add_custom_command(OUTPUT trelk.6.gz
                   COMMAND ${TRELK_GZIP} -9 -n -c ${TRELK_MAN_PAGE} > trelk.6.gz
                   DEPENDS ${TRELK_MAN_PAGE}
                   COMMENT "Compressing the manual page")
add_custom_target(trelk_man_page ALL DEPENDS trelk.6.gz)
# The package's changelog, compressed the same way, as Debian keeps it.
set(TRELK_CHANGELOG ${PROJECT_SOURCE_DIR}/data/changelog.Debian)
add_custom_command(OUTPUT changelog.Debian.gz
                   COMMAND ${TRELK_GZIP} -9 -n -c ${TRELK_CHANGELOG} > changelog.Debian.gz
                   DEPENDS ${TRELK_CHANGELOG}
                   COMMENT "Compressing the package's changelog")
add_custom_target(trelk_changelog ALL DEPENDS changelog.Debian.gz)

install(TARGETS trelk RUNTIME DESTINATION ${TRELK_INSTALL_BINDIR})
install(TARGETS trelk-sound RUNTIME DESTINATION ${TRELK_INSTALL_HELPERDIR})
install(FILES ${PROJECT_BINARY_DIR}/trelk.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/data/trelk.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
# The README shows docs/screenshot.svg; beside it, the link still works.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${TRELK_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/screenshot.svg DESTINATION ${TRELK_INSTALL_DOCDIR}/docs)
# Whose the game and the libraries a default build carries are (Debian's
# machine-readable form, as it is for the Debian package), and the
# package's history, where Debian looks for them.
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${PROJECT_BINARY_DIR}/changelog.Debian.gz
        DESTINATION ${TRELK_INSTALL_DOCDIR})

# The Debian package. Depends comes from the libraries the binary links
# (dpkg-shlibdeps); the sound library is opened at run time by the sound
# helper only where a sound output exists, so it is a recommendation, not a
# dependency.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trelk)
set(CPACK_PACKAGE_VENDOR "The Trelk Team")
set(CPACK_PACKAGE_CONTACT "The Trelk Team <trelk@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The summary and the description are those of the source package's
# debian/control, in CPack's form: without the leading blank of each line,
# a line of one dot an empty line.
file(READ ${PROJECT_SOURCE_DIR}/debian/control trelk_control)
if(NOT trelk_control MATCHES "\nDescription: ([^\n]*)\n(( [^\n]*\n)*)")
  message(FATAL_ERROR "debian/control has no Description")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
string(REGEX REPLACE "(^|\n) \\.\n" "\\1\n" CPACK_PACKAGE_DESCRIPTION "${CMAKE_MATCH_2}")
string(REGEX REPLACE "(^|\n) " "\\1" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
string(STRIP "${CPACK_PACKAGE_DESCRIPTION}" CPACK_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/control)
set(CPACK_DEBIAN_PACKAGE_NAME trelk)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libsdl2-2.0-0)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The files in the package carry the date of the changelog's newest entry,
# not the time of the build, so that one source gives one package (as
# Debian's own builds date them); a SOURCE_DATE_EPOCH of the caller's wins.
find_program(TRELK_DPKG_PARSECHANGELOG dpkg-parsechangelog)
if(TRELK_DPKG_PARSECHANGELOG)
  execute_process(COMMAND ${TRELK_DPKG_PARSECHANGELOG} -l ${TRELK_CHANGELOG} -STimestamp
                  OUTPUT_VARIABLE CPACK_TRELK_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TRELK_CHANGELOG})
# Only a tree configured as Debian builds its packages makes one: the game
# in /usr/games and the system's libraries linked, not built in (a copy of a
# library inside a binary is an error to lintian, and the changelog says
# what the package holds). Any other tree is refused when cpack runs, with
# the options that make it such a tree.
if(TRELK_STATIC_LIBRARIES)
  set(trelk_not_debian "builds the terminal and C++ libraries into the game")
elseif(NOT TRELK_GAMES_LAYOUT)
  set(trelk_not_debian "installs the game into bin/")
endif()
if(DEFINED trelk_not_debian)
  set(CPACK_TRELK_REFUSAL "The Debian package is made only in a tree configured as Debian builds it (-DTRELK_GAMES_LAYOUT=ON -DTRELK_STATIC_LIBRARIES=OFF); this one ${trelk_not_debian}.")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_check_package.cmake)
include(CPack)
