#pragma once
// The CoreServices (Component Manager) stand-in as a host program sees it. A host that opens a
// component through its entry point makes up the instance handle itself (any unique non-null
// pointer); the stand-in only keeps each instance's storage.

#include "platform/carbon/coreservicesapi.h"
#include "platform/standin/export.h"

PLATFORM_CORESERVICES_FUNCTIONS(STANDIN_DECLARE_FUNCTION)

// Instances that hold storage now (storing null forgets an instance).
STANDIN_EXPORT long StandinComponentStorageCount(void);
