# The hardening a Debian package build gives a C++ program (dpkg-buildflags
# with hardening=+all): stack protector, fortified libc calls, format checks,
# full RELRO with immediate binding, and a position-independent executable.
# Every tree gets it, the sanitizer trees included, so that what the tests
# run is what a player installs.

include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# Newer Debian releases add these two where the processor has them.
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "TRELK_HAS${flag}" supported)
  check_cxx_compiler_flag(${flag} ${supported})
  if(${supported})
    add_compile_options(${flag})
  endif()
endforeach()
add_link_options(-Wl,-z,relro -Wl,-z,now)

# The fortified calls need the optimiser, and under AddressSanitizer they would
# hide the very calls that its interceptors check. -U first: some compilers
# define the macro already, and a second definition is a warning, so an error.
if(NOT TRELK_SANITIZE)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>"
                      "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
endif()

# What the hardening test may expect of the binary.
if(TRELK_SANITIZE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(TRELK_FORTIFIED OFF)
else()
  set(TRELK_FORTIFIED ON)
endif()
