#include "ui/dialogs/FrmLoad.h"
#include "ui/tools/FrmExport.h"
#include "ui/views/FrmMap.h"
