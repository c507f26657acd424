# Differential tests against the tools firmware engineers already use:
# srec_cat and srec_info (package srecord) and Python's intelhex (package
# python3-intelhex). They skip with a message where a tool is missing.

# The first python3 on PATH that can import intelhex: a python3 of a virtual
# environment or version manager may come first without it.
function(quillon_python_has_intelhex result candidate)
  execute_process(COMMAND "${candidate}" -c "import intelhex"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()
find_program(QUILLON_INTELHEX_PYTHON NAMES python3 VALIDATOR quillon_python_has_intelhex)

quillon_core_test(peers_tests
  peers/PeerTools.cpp
  peers/WritersReadByPeersTest.cpp
  peers/PeerFilesLoadHereTest.cpp
  peers/CorpusVsSrecCatTest.cpp
  peers/ReadsDifferentlyByDesignTest.cpp)
if(QUILLON_INTELHEX_PYTHON)
  target_compile_definitions(peers_tests PRIVATE
    QUILLON_INTELHEX_PYTHON="${QUILLON_INTELHEX_PYTHON}")
endif()
