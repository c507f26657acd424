# The File Load dialog and the drive, directory and file selectors it shares
# with the File Save dialog.
quillon_ui_test(load_tests
  BusyProbe.h
  DriveDirFileSelectorTest.cpp
  FrmLoadTest.cpp
)
