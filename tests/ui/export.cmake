quillon_ui_test(export_dialog_tests
  FrmExportTest.cpp
)
