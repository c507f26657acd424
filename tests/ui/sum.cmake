quillon_ui_test(sum_tests
  BusyProbe.h
  FrmSumTest.cpp
)
