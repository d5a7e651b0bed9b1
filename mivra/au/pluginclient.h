#pragma once
// The one function a plug-in library supplies to the Audio Unit adapter: its client, created
// and initialized (`createClient<T>()`), for a newly opened instance. The adapter owns it.

#include "mivra/client/client.h"

namespace mivra {

Client* createPluginClient();

} // namespace mivra
