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
# Whose the game and the libraries built into it are, and the package's
# history, where Debian looks for them.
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
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-cubes puzzle game for the terminal")
set(CPACK_PACKAGE_DESCRIPTION [=[
Trelk drops pieces of up to nine cubes into a well, one at a time. Move
and turn each piece as it falls: a row of the well that fills up is
removed and scores, three rows with one piece earn a bonus, and the
pieces fall faster as the level rises. Each player keeps a choice of
pieces, a speed, a skill level and one of three well sizes, and the ten
best games are kept in a table of scores.

It runs in a terminal of 80 by 24 characters or more, in colour where
the terminal has it, with sound where a sound output is reachable.]=])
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
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_check_package.cmake)
include(CPack)
