#pragma once
#include "mivra/core/vec.h"
