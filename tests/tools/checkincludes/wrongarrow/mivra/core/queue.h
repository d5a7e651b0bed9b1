#pragma once
#include "mivra/core/vec.h"
#include "mivra/client/client.h"
#include <vector>
