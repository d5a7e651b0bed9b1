#pragma once
// Declares a framework call from one of the platform's function tables as a stand-in export.

#include "platform/system/export.h"

#define STANDIN_DECLARE_FUNCTION(result, name, parameters) STANDIN_EXPORT result name parameters;
