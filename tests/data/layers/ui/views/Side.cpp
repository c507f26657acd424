#include "ui/views/MapBar.h"
#include "ui/widgets/FixedFont.h"
#include "ui/tools/FrmExport.h"
