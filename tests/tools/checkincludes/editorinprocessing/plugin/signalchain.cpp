#include "plugin/parameters.h"
#include "plugin/gui/corvanegui.h"
