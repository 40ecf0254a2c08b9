# The program carries its C++ runtime and the terminal library (for its
# interpreter of parameterised strings) inside it. Each
# shared library costs the start its loading and relocation and the resident
# set the pages of it that are touched or read around: with libstdc++,
# libgcc_s, libncursesw and libtinfo loaded the game took 4.7 MiB and about
# twice the floor's start-up time before its first byte. Linked in, only the
# parts the game uses come along.
#
# The sanitizer trees keep the shared C++ runtime, which their run-time
# libraries expect to interpose on.

option(TRELK_STATIC_LIBRARIES "Link the C++ runtime and the terminal library into the program" ON)

find_library(TRELK_TINFO_SHARED NAMES tinfo REQUIRED)
set(TRELK_TINFO_LIBRARIES ${TRELK_TINFO_SHARED})
if(TRELK_STATIC_LIBRARIES)
  find_library(TRELK_TINFO_ARCHIVE NAMES libtinfo.a)
  if(TRELK_TINFO_ARCHIVE)
    set(TRELK_TINFO_LIBRARIES ${TRELK_TINFO_ARCHIVE})
  else()
    message(STATUS "No static tinfo archive: the program links the shared one")
  endif()
endif()

# For the program itself; the tests link GoogleTest, built against the
# shared C++ runtime, and keep it.
function(trelk_static_runtime target)
  if(TRELK_STATIC_LIBRARIES AND NOT TRELK_SANITIZE AND NOT TRELK_FUZZ)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,--as-needed -Wl,--gc-sections)
  endif()
endfunction()
