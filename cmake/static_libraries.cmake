# The program carries its C++ runtime inside it, and no terminal library at
# all (it reads the descriptions and fills in their parameters itself). Each
# shared library costs the start its loading and relocation and the resident
# set the pages of it that are touched or read around: with libstdc++,
# libgcc_s, libncursesw and libtinfo loaded the game took 4.7 MiB and about
# twice the floor's start-up time before its first byte. Linked in, only the
# parts the game uses come along.
#
# The sanitizer trees keep the shared C++ runtime, which their run-time
# libraries expect to interpose on.

option(TRELK_STATIC_LIBRARIES "Link the C library into the game too (-static-pie)" ON)

# For the programs themselves; the tests link GoogleTest, built against the
# shared C++ runtime, and keep it. The C++ runtime is built in with the
# system's libraries shared too (the Debian package's build): measured in
# instructions to the first byte with callgrind, the package's game took
# 2.76 M with the shared libstdc++ and libgcc_s, 1.03 M with them built in,
# and 0.95 M with -O1, --as-needed and --gc-sections besides; those link
# options alone, on the shared runtime, gave 2.75 M.
function(trelk_static_runtime target)
  if(NOT TRELK_SANITIZE AND NOT TRELK_FUZZ)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc
                        -Wl,-O1 -Wl,--as-needed -Wl,--gc-sections)
  endif()
endfunction()

# The game goes further: with no sound library in it (the sound helper holds
# that) it needs no loader at all, and linked -static-pie it is one file
# that maps no library, still position-independent, with its relocations
# read-only after the start. Every library it links must then come as an
# archive: the C library's (libc6-dev).
function(trelk_static_program target)
  if(TRELK_STATIC_LIBRARIES AND NOT TRELK_SANITIZE AND NOT TRELK_FUZZ)
    # CMake would link it -pie, which overrides -static-pie: the program's
    # own code is built position-independent by hand instead. (Nor
    # -static-libstdc++: its -Bdynamic after the C++ library would bring the
    # shared C library back.)
    set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE)
    target_compile_options(${target} PRIVATE -fPIE)
    target_link_options(${target} PRIVATE -static-pie -Wl,-O1 -Wl,--gc-sections)
    set_property(TARGET ${target} PROPERTY TRELK_STATIC_PIE ON)   # for the hardening test
  else()
    trelk_static_runtime(${target})
  endif()
endfunction()
