quillon_ui_test(checksum_tests
  BusyProbe.h
  FrmChecksumTest.cpp
)
