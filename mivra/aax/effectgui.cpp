#include "mivra/aax/effectgui.h"

namespace mivra {

// An effect-parameters object that is not ours (it does not answer the private interface) gets
// no editor: there is no client to show.
AAX_Result AAXEffectGUI::CreateViewContainer() {
    releaseClient();
    aaxClient_ = acfQuery<IACFAAXClient>(GetEffectParameters(), myIID_IAAXClient);
    if (aaxClient_ == nullptr) return kAAXNullObject;

    AAX_IViewContainer* container = GetViewContainer();
    void* nativeView = container != nullptr ? container->GetPtr() : nullptr;
    aaxClient_->setViewController(container);

    // Without an editor to show (none, or no memory to make or open it) the container stays empty.
    aaxClient_->getClient()->openGraphics(nativeView, GraphicsBackend::autodetect);
    return kAAXSuccess;
}

AAX_Result AAXEffectGUI::DeleteViewContainer() {
    if (aaxClient_ == nullptr) return kAAXSuccess;
    if (IGraphics* graphics = aaxClient_->getClient()->graphics()) graphics->closeUI();
    aaxClient_->setViewController(nullptr);
    releaseClient();
    return kAAXSuccess;
}

// Without an editor, or while the audio thread holds it, the size is unknown: an error, never a
// success with the point left unwritten.
AAX_Result AAXEffectGUI::GetViewSize(AAX_Point* size) const {
    if (size == nullptr || aaxClient_ == nullptr) return kAAXNullObject;
    Client* client = aaxClient_->getClient();
    if (client == nullptr) return kAAXNullObject;
    IGraphics* graphics = client->tryAcquireGraphics();
    if (graphics == nullptr) return kAAXNullObject;
    int width = 0, height = 0;
    graphics->getGUISize(&width, &height);
    client->releaseGraphics();
    size->vert = float(height);
    size->horz = float(width);
    return kAAXSuccess;
}

} // namespace mivra
