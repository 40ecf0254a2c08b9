# Sanitizer and fuzzing builds.
#
#   -DTRELK_SANITIZE=ON (or address)  AddressSanitizer + UndefinedBehaviorSanitizer
#   -DTRELK_SANITIZE=thread           ThreadSanitizer
#   -DTRELK_FUZZ=ON                   libFuzzer targets in fuzz/ (clang only); the
#                                     libraries get fuzzer-no-link with ASan+UBSan
#
# Every sanitizer report of a test goes to a file under
# <build>/sanitizer-reports/ (log_path), since the real binary's standard
# error is sent to /dev/null while its screen is up: scripts/test.sh and the
# tmux tests fail on any file there.

set(TRELK_SANITIZE OFF CACHE STRING "Sanitizers: OFF, ON (= address), address or thread")
option(TRELK_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

set(TRELK_SANITIZER_REPORTS ${CMAKE_BINARY_DIR}/sanitizer-reports)
# The environment every test runs in; empty without sanitizers.
set(TRELK_SANITIZER_ENVIRONMENT "")

if(TRELK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TRELK_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(TRELK_SANITIZE)
    message(FATAL_ERROR "TRELK_FUZZ brings its own sanitizers: leave TRELK_SANITIZE off")
  endif()
  # Asserts stay on (build type Debug), but optimised: a fuzzer lives on speed.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all -g -O1)
  add_link_options(-fsanitize=address,undefined)
  # libFuzzer prints its own reports with the crashing input: no log_path.
elseif(TRELK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=thread)
  set(TRELK_SANITIZER_ENVIRONMENT
      "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:log_path=${TRELK_SANITIZER_REPORTS}/tsan:suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp")
elseif(TRELK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's shared UBSan runtime, loaded beside ASan's, leaves its log_path
    # unset and reports to standard error; linked in statically it honours it.
    add_link_options(-static-libubsan)
  endif()
  set(TRELK_SANITIZER_ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:log_path=${TRELK_SANITIZER_REPORTS}/asan"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:log_path=${TRELK_SANITIZER_REPORTS}/ubsan")
endif()

if(TRELK_SANITIZER_ENVIRONMENT)
  file(MAKE_DIRECTORY ${TRELK_SANITIZER_REPORTS})
endif()
