#include "./MapBar.h"
#include "../widgets/FixedFont.h"
#include "../tools/FrmExport.h"
#include <ui/main/StatusLine.h>
#include <QWidget>
