# SUM values and the fill; the writers with their safe-replace file.
quillon_core_test(sums_tests
  sums/SumValuesTest.cpp
  sums/FillRangeTest.cpp
  sums/CrcTest.cpp
  sums/ChecksumTest.cpp)
quillon_core_test(writers_tests
  formats/IntelHexWriterTest.cpp
  formats/SRecordWriterTest.cpp
  formats/BinaryWriterTest.cpp
  formats/SumFileWriterTest.cpp
  formats/SafeFileTest.cpp
  formats/WriteLoadRoundTripTest.cpp
  formats/BlockedSaveTest.cpp)
