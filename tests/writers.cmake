# SUM values and the fill; the writers with their safe-replace file.
quillon_core_test(sums_tests
  sums/SumValuesTest.cpp
  sums/FillRangeTest.cpp
  sums/StreamingFillTest.cpp
  sums/CrcTest.cpp
  sums/ChecksumTest.cpp
  sums/DigestTest.cpp)
quillon_core_test(writers_tests
  save/IntelHexWriterTest.cpp
  save/SRecordWriterTest.cpp
  save/BinaryWriterTest.cpp
  save/SumFileWriterTest.cpp
  save/SafeFileTest.cpp
  save/WriteLoadRoundTripTest.cpp
  save/BlockedSaveTest.cpp)
# Exports: the choices beside the writers.
quillon_core_test(export_tests
  export/ExporterTest.cpp
  export/ContainerExportTest.cpp)
