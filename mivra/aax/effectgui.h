#pragma once
// `AAXEffectGUI`: the AAX editor object of one instance. It finds the instance's `AAXClient`
// through the private interface `IACFAAXClient`, opens the client's editor in the host's view
// and tells the host the editor's size. The editor itself belongs to the client and outlives
// every view: closing a view only closes its window.

#include "mivra/aax/client.h"
#include "mivra/aax/effectguibase.h"

namespace mivra {

class AAXEffectGUI final : public AAX_CEffectGUI {
public:
    // Created by the host's editor-creation entry through createACFObject.
    explicit AAXEffectGUI(IACFUnknown* outer) : AAX_CEffectGUI(outer) {}
    ~AAXEffectGUI() { releaseClient(); }

    AAX_Result CreateViewContents() override { return kAAXSuccess; }
    AAX_Result CreateViewContainer() override;
    AAX_Result DeleteViewContainer() override;
    AAX_Result GetViewSize(AAX_Point* size) const override;

private:
    void releaseClient() { acfRelease(aaxClient_); }

    IACFAAXClient* aaxClient_ = nullptr;
};

} // namespace mivra
