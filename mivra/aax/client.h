#pragma once
// `AAXClient`: the AAX adapter of one plug-in instance, the effect-parameters object the host
// talks to. It owns the plug-in's `Client` and translates the host's calls into client
// operations; parameters, state and sound are the client's business.
//
// Parameters. The host addresses parameters by text: client parameter i is "i" in decimal, and
// the adapter adds a master bypass of its own, "MasterBypassID", which comes first in the host's
// list of indexes. The bypass lives here (`masterBypass`), read by the processing callback.
//
// State. The plug-in has one chunk, "Mivr", whose data is the client's state chunk as the preset
// bank writes it; every chunk call serialises the current state anew.
//
// Host side. `AAXHostCommand` turns the editor's gestures into touch, set-value and release
// requests to the host's automation delegate, and resizes the host's view. `AAXParameterListener`
// counts every parameter change so that the host can tell when to save.
//
// Editor. The editor object (`AAXEffectGUI`, a separate host object) finds this one through the
// private interface `IACFAAXClient`: the effect-parameters table followed by two operations of
// our own.
//
// What a host needs to reach the adapter is not part of this library: the description of the
// effect, the creation entry and the processing callback. The callback reads `masterBypass`,
// resets the client when `takeNeedsReset` says so and processes through the client.

#include <atomic>
#include <cmath>
#include <cstdint>

#include "mivra/aax/effectparameters.h"
#include "mivra/client/client.h"
#include "mivra/client/params.h"
#include "mivra/core/binrange.h"
#include "mivra/core/vec.h"

namespace mivra {

class AAXClient;

// The adapter's private interface between the editor object and the effect-parameters object of
// one instance.
class IACFAAXClient : public AAX_IACFEffectParameters_V3 {
public:
    virtual Client* getClient() = 0;
    // The host's view container while an editor is shown; null clears it.
    virtual void setViewController(AAX_IViewContainer* container) = 0;

protected:
    ~IACFAAXClient() = default;
};

// Bytes d5 c1 9a 47 95 6b 65 43 b2 ad 0f c8 05 9c 17 7e.
constexpr acfIID myIID_IAAXClient = {0x479AC1D5, 0x6B95, 0x4365, {0xB2, 0xAD, 0x0F, 0xC8, 0x05, 0x9C, 0x17, 0x7E}};

class AAXHostCommand final : public IHostCommand {
public:
    explicit AAXHostCommand(AAXClient& owner) : owner_(owner) {}
    void beginParamEdit(int index) override;
    void paramAutomate(int index, float normalized) override;
    void endParamEdit(int index) override;
    bool requestResize(int width, int height) override;
    bool notifyResized() override { return false; }
    DAW getDAW() override { return DAW::proTools; }
    PluginFormat getPluginFormat() override { return PluginFormat::aax; }

private:
    AAXClient& owner_;
};

class AAXParameterListener final : public IParameterListener {
public:
    explicit AAXParameterListener(AAXClient& owner) : owner_(owner) {}
    void onParameterChanged(Parameter* parameter) override;
    void onBeginParameterEdit(Parameter*) override {}
    void onEndParameterEdit(Parameter*) override {}
    void onBeginParameterHover(Parameter*) override {}
    void onEndParameterHover(Parameter*) override {}

private:
    AAXClient& owner_;
};

class AAXClient final : public AAX_CEffectParametersOf<IACFAAXClient> {
public:
    static constexpr char kMasterBypassID[] = "MasterBypassID";
    static constexpr char kMasterBypassName[] = "Master Bypass";
    static constexpr AAX_CTypeID kChunkID = fourCC("Mivr");
    // The processing context field that receives this object's address.
    static constexpr int32_t kAdapterContextField = 7;

    // What the processing callback may keep between calls; sized and used by it alone.
    struct ProcessingScratch {
        Vec<float*> inputs{1};
        Vec<float*> outputs{1};
        Vec<Vec<float>*> channels; // owned
        float sampleRate = NAN;    // of the last reset
    };

    // Takes ownership of an initialised client; installs the host command and counts changes of
    // every parameter. Created through createACFObject.
    AAXClient(IACFUnknown* outer, Client* client);
    ~AAXClient();

    // ---- Class operations --------------------------------------------------------------------
    AAX_Result InternalQueryInterface(const acfIID& iid, void** out) override;
    AAX_Result EffectInit() override;
    AAX_Result EffectUninit() override;

    // ---- Effect-parameters interface ---------------------------------------------------------
    AAX_Result GetNumberOfParameters(int32_t* count) const override;
    AAX_Result GetMasterBypassParameter(AAX_IString* id) const override;
    AAX_Result GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const override;
    AAX_Result GetParameterNumberOfSteps(AAX_CParamID id, int32_t* steps) const override;
    AAX_Result GetParameterName(AAX_CParamID id, AAX_IString* name) const override;
    AAX_Result GetParameterNameOfLength(AAX_CParamID id, AAX_IString* name, int32_t maxLength) const override;
    AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const override;
    AAX_Result SetParameterDefaultNormalizedValue(AAX_CParamID, double) override { return kAAXUnimplemented; }
    AAX_Result GetParameterType(AAX_CParamID id, uint32_t* type) const override;
    AAX_Result GetParameterOrientation(AAX_CParamID id, int32_t* orientation) const override;
    AAX_Result GetParameter(AAX_CParamID, void**) override { return kAAXInvalidParameterID; }
    AAX_Result GetParameterIndex(AAX_CParamID id, int32_t* index) const override;
    AAX_Result GetParameterIDFromIndex(int32_t index, AAX_IString* id) const override;
    AAX_Result GetParameterValueInfo(AAX_CParamID id, int32_t selector, int32_t* value) const override;
    AAX_Result GetParameterValueFromString(AAX_CParamID id, double* value, const AAX_IString* text) const override;
    AAX_Result GetParameterStringFromValue(AAX_CParamID id, double value, AAX_IString* text,
                                           int32_t maxLength) const override;
    AAX_Result GetParameterValueString(AAX_CParamID id, AAX_IString* text, int32_t maxLength) const override;
    AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) const override;
    AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) override;
    AAX_Result SetParameterNormalizedRelative(AAX_CParamID id, double delta) override;
    AAX_Result TouchParameter(AAX_CParamID) override { return kAAXSuccess; }
    AAX_Result ReleaseParameter(AAX_CParamID) override { return kAAXSuccess; }
    AAX_Result UpdateParameterTouch(AAX_CParamID, bool) override { return kAAXSuccess; }
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value, int32_t updateType) override;
    AAX_Result UpdateParameterNormalizedRelative(AAX_CParamID id, double delta) override;
    AAX_Result ResetFieldData(int32_t fieldIndex, void* data, uint32_t size) const override;
    AAX_Result GetNumberOfChunks(int32_t* count) const override;
    AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const override;
    AAX_Result GetChunkSize(AAX_CTypeID id, uint32_t* size) const override;
    AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const override;
    AAX_Result SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) override;
    AAX_Result CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const override;
    AAX_Result GetNumberOfChanges(int32_t* count) const override;

    // ---- IACFAAXClient -----------------------------------------------------------------------
    Client* getClient() override { return client_; }
    void setViewController(AAX_IViewContainer* container) override { viewContainer_.store(container); }

    // ---- For the host command, the listener and the processing callback ------------------------
    Client& client() const { return *client_; }
    AAX_IViewContainer* viewContainer() const { return viewContainer_.load(); }
    void countChange() { numChanges_.fetch_add(1); }
    bool masterBypass() const { return masterBypass_.load(); }
    // True once after each request to reset the client (EffectInit, ResetFieldData).
    bool takeNeedsReset() { return needsReset_.exchange(false); }
    ProcessingScratch& processingScratch() { return scratch_; }

private:
    // What an identifier names: the master bypass (valid, no parameter), a client parameter, or
    // nothing (not valid).
    struct Target {
        bool valid;
        Parameter* parameter;
    };
    Target targetOf(AAX_CParamID id) const;
    // An operation on what an identifier names: -20001 when it names nothing, -20004 for a null
    // output, else `answer(parameter or null, output)` and success.
    template <typename Out, typename Answer>
    AAX_Result answerFor(AAX_CParamID id, Out* out, Answer&& answer) const;
    // The client parameter an identifier names, or null (also for the master bypass).
    Parameter* parameterOf(AAX_CParamID id) const;
    void setBypass(double normalized);

    Client* client_;
    AAXHostCommand hostCommand_{*this};
    std::atomic<AAX_IViewContainer*> viewContainer_{nullptr};
    std::atomic<int32_t> numChanges_{0};
    AAXParameterListener paramListener_{*this};
    ProcessingScratch scratch_;
    std::atomic<bool> masterBypass_{false};
    mutable std::atomic<bool> needsReset_{false};
};

// Client parameter index of a host identifier: decimal digits (leading zeros allowed) naming an
// index below `numParams`; -1 for anything else.
int parseParameterID(AAX_CParamID id, int numParams);

} // namespace mivra
