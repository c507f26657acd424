quillon_ui_test(store_tests
  BusyProbe.h
  FrmStoreTest.cpp
)
