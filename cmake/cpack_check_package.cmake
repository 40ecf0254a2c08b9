# Run by cpack once the package is made. Without dpkg-shlibdeps (dpkg-dev),
# or when it fails, CPack only warns and makes a package that depends on
# nothing: it would install where the game cannot start. Such a package is
# removed and the run fails instead.

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  execute_process(COMMAND dpkg-deb --field ${package} Depends
                  OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR depends STREQUAL "")
    file(REMOVE ${package})
    get_filename_component(name ${package} NAME)
    message(FATAL_ERROR "${name} would depend on nothing: dpkg-shlibdeps, from dpkg-dev, "
                        "is missing or failed. Install dpkg-dev, then run cpack again.")
  endif()
endforeach()
