#pragma once
// The AudioToolbox stand-in as a host program sees it: AUEventListenerNotify hands each event to
// the listeners the host added, and records it for tests.

#include "platform/carbon/audiounitapi.h"
#include "platform/standin/export.h"

PLATFORM_AUDIOTOOLBOX_FUNCTIONS(STANDIN_DECLARE_FUNCTION)

typedef void (*StandinAUEventProc)(void* refCon, void* sendingObject, const AudioUnitEvent* event);

// Listeners are called in the order added, on the notifying thread.
STANDIN_EXPORT void StandinAUEventListenerAdd(StandinAUEventProc proc, void* refCon);
STANDIN_EXPORT void StandinAUEventListenerRemove(StandinAUEventProc proc, void* refCon);

// The recorded events, oldest first: the last 4096 notified since the last clear.
STANDIN_EXPORT UInt32 StandinAUEventCount(void);
STANDIN_EXPORT Boolean StandinAUEventGet(UInt32 index, AudioUnitEvent* outEvent);
STANDIN_EXPORT void StandinAUEventsClear(void);
