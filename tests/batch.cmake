# The batch front end: in-process through its library, and the program itself.
quillon_core_test(batch_tests
  app/batch/BatchCommandTest.cpp
  app/batch/BatchChecksTest.cpp
  app/batch/BatchRunTest.cpp
  app/batch/BatchProcessTest.cpp
  app/batch/BatchMapTest.cpp
  app/batch/BatchExportTest.cpp
  app/batch/BatchCompareTest.cpp
  app/batch/BatchElfTest.cpp
  app/batch/BatchPrintCommandTest.cpp
  app/batch/BatchPatchTest.cpp
  app/batch/BatchLoadReportsTest.cpp
  app/batch/BatchJsonTest.cpp
  app/batch/BatchStreamsTest.cpp
  app/batch/BatchOptionTableTest.cpp
  app/batch/BatchContainerTest.cpp)
target_link_libraries(batch_tests PRIVATE quillon_batch)
target_compile_definitions(batch_tests PRIVATE QUILLON_BATCH_PROGRAM="$<TARGET_FILE:quillon-batch>"
  QUILLON_BATCH_SCHEMA="${PROJECT_SOURCE_DIR}/data/quillon-batch.schema.json"
  QUILLON_BATCH_REPORT_AS_TEXT="${CMAKE_CURRENT_SOURCE_DIR}/app/batch/report_as_text.py"
  QUILLON_BATCH_MAN_PAGE="${PROJECT_SOURCE_DIR}/data/man/quillon-batch.1.in")
add_dependencies(batch_tests quillon-batch)
