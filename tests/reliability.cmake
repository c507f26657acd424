# Round trips over random cases, and what the writers and the loader do when
# the file system or the file works against them.
quillon_core_test(reliability_tests
  load/WriteLoadPropertyTest.cpp
  save/WriterFaultTest.cpp
  load/LoaderFaultTest.cpp)
