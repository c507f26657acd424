# Checks that every test CTest lists has a readable name: a table row shows
# its name, never the bytes of its parameter. Run with -DBUILD_DIR=<build>.
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD_DIR} -N
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed: ${status}")
endif()
string(REGEX MATCHALL "[^\n]*(GetParam|TypeParam|byte object)[^\n]*" unreadable "${listing}")
if(unreadable)
  list(LENGTH unreadable count)
  list(GET unreadable 0 first)
  message(FATAL_ERROR "${count} test names show a parameter's value, the first:\n${first}")
endif()
