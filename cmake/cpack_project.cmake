# Read by cpack itself when it makes the package, not when the tree is
# configured.

if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_TRELK_REFUSAL)
  # The leading blank keeps CMake from folding the reason over lines.
  message(FATAL_ERROR " ${CPACK_TRELK_REFUSAL}")
endif()

if(CPACK_GENERATOR STREQUAL "DEB" AND NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_TRELK_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} ${CPACK_TRELK_SOURCE_DATE_EPOCH})
endif()
