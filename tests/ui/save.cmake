# The File Save dialog through its real widgets.
quillon_ui_test(save_tests
  FrmSaveTest.cpp
)
