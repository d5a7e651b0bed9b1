#pragma once
#include "plugin/parameters.h"
