# Applied globally so that every object of the run, core and UI alike, is instrumented.
if(QUILLON_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build: coverage hooks for libFuzzer plus ASan/UBSan on every object,
# so that the core the fuzzers link is instrumented as well. Only the fuzz
# targets themselves link the fuzzer's main (fuzz/CMakeLists.txt).
if(QUILLON_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUILLON_FUZZ needs clang (libFuzzer); use the fuzz preset")
  endif()
  if(QUILLON_SANITIZE)
    message(FATAL_ERROR "QUILLON_FUZZ already builds with the sanitizers; leave QUILLON_SANITIZE off")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
