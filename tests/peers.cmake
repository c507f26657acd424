# Differential tests against the tools firmware engineers already use:
# srec_cat and srec_info (package srecord), Python's intelhex (package
# python3-intelhex) and crccheck (package python3-crccheck). They skip with
# a message where a tool is missing.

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

# Likewise for crccheck (package python3-crccheck), the CRC oracle.
function(quillon_python_has_crccheck result candidate)
  execute_process(COMMAND "${candidate}" -c "import crccheck"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()
find_program(QUILLON_CRCCHECK_PYTHON NAMES python3 VALIDATOR quillon_python_has_crccheck)

quillon_core_test(peers_tests
  peers/PeerTools.cpp
  peers/WritersReadByPeersTest.cpp
  peers/PeerFilesLoadHereTest.cpp
  peers/CorpusVsSrecCatTest.cpp
  peers/ReadsDifferentlyByDesignTest.cpp
  peers/ChecksumsVsCrccheckTest.cpp
  peers/DigestsVsHashlibTest.cpp
  peers/ExportReadByPeersTest.cpp
  peers/SaveRiskMatchesReadersTest.cpp
  peers/ContainersVsPeersTest.cpp)
if(QUILLON_INTELHEX_PYTHON)
  target_compile_definitions(peers_tests PRIVATE
    QUILLON_INTELHEX_PYTHON="${QUILLON_INTELHEX_PYTHON}")
endif()
if(QUILLON_CRCCHECK_PYTHON)
  target_compile_definitions(peers_tests PRIVATE
    QUILLON_CRCCHECK_PYTHON="${QUILLON_CRCCHECK_PYTHON}")
endif()
