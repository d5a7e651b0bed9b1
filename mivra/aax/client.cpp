/*
 * Translates an AAX host's calls into operations on the owned `Client`. Host identifiers go
 * through `parseParameterID` into client indexes, and `targetOf` resolves them to the master
 * bypass or a parameter. Most getters then run through `answerFor`, which checks the identifier
 * before the output pointer. In the host's index list the bypass is 0 and client parameter i is i
 * + 1. Each chunk call builds a `CurrentChunk`, so the state is serialised again for every size
 * query, read and comparison.
 */
#include "mivra/aax/client.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mivra/client/preset.h"

namespace mivra {
namespace {

// The host's text for client parameter i.
struct ParameterIDText {
    // Sixteen bytes hold any int in decimal: "-2147483648" is eleven characters plus the
    // terminator.
    char text[16];
    explicit ParameterIDText(int index) { std::snprintf(text, sizeof text, "%d", index); }
};

// A null identifier is never the bypass, and the match is exact, so "masterbypassid" is not it.
bool isMasterBypass(AAX_CParamID id) { return id != nullptr && std::strcmp(id, AAXClient::kMasterBypassID) == 0; }

// Sets a host string to at most `maxLength` bytes of `text` (all of it when maxLength < 0).
void setCut(AAX_IString* out, const char* text, int32_t maxLength) {
    char buffer[256];
    // The cut is capped at 255, the buffer less its terminator, and "%.*s" also stops at the
    // text's own end. With maxLength 5, "Master Bypass" becomes "Maste".
    int length = maxLength < 0 || maxLength > int32_t(sizeof buffer - 1) ? int(sizeof buffer - 1) : int(maxLength);
    std::snprintf(buffer, sizeof buffer, "%.*s", length, text);
    out->Set(buffer);
}

// The current state chunk, serialised anew.
struct CurrentChunk {
    Vec<uint8_t> bytes{1};
    // Each construction writes the whole state through the preset bank, so a chunk is as costly as
    // a full save.
    explicit CurrentChunk(Client& client) { client.presetBank().writeStateChunk(bytes); }
};

} // namespace

// strtol reads into a long; the value is range-checked before it is narrowed, so "4294967296"
// does not wrap round to parameter 0.
int parseParameterID(AAX_CParamID id, int numParams) {
    if (id == nullptr) return -1;
    // strtol sets errno only on failure, so it is cleared first to tell an overflow from a stale
    // error.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(id, &end, 10);
    // "007" gives 7, while "" (end stays at id), "7x" (end at 'x') and an out-of-range number give
    // -1.
    if (errno == ERANGE || end == id || *end != '\0') return -1;
    // Negative values and values at or past the count are refused: with 4 parameters, "4" and "-1"
    // both give -1.
    if (value < 0 || value >= long(numParams)) return -1;
    return int(value);
}

// ---- Host command and listener ----------------------------------------------------------------

void AAXHostCommand::beginParamEdit(int index) {
    // Without an automation delegate the gesture is dropped and the host hears nothing.
    if (AAX_VAutomationDelegate* delegate = owner_.automationDelegate())
        delegate->PostTouchRequest(ParameterIDText(index).text);
}

void AAXHostCommand::paramAutomate(int index, float normalized) {
    if (AAX_VAutomationDelegate* delegate = owner_.automationDelegate())
        delegate->PostSetValueRequest(ParameterIDText(index).text, double(normalized));
}

void AAXHostCommand::endParamEdit(int index) {
    if (AAX_VAutomationDelegate* delegate = owner_.automationDelegate())
        delegate->PostReleaseRequest(ParameterIDText(index).text);
}

bool AAXHostCommand::requestResize(int width, int height) {
    AAX_IViewContainer* container = owner_.viewContainer();
    if (container == nullptr) return false;
    // AAX_Point takes the vertical coordinate first, so the height goes before the width.
    AAX_Point size{float(height), float(width)};
    return container->SetViewSize(size) == kAAXSuccess;
}

// Every change counts, whichever parameter it is, and the total is what GetNumberOfChanges
// reports.
void AAXParameterListener::onParameterChanged(Parameter*) { owner_.countChange(); }

// ---- Life cycle -------------------------------------------------------------------------------

AAXClient::AAXClient(IACFUnknown* outer, Client* client) : AAX_CEffectParametersOf(outer), client_(client) {
    client_->setHostCommand(&hostCommand_);
    // Each parameter gets the same listener; the destructor removes it from each one again.
    for (int i = 0; i < client_->numParams(); ++i) client_->param(i)->addListener(&paramListener_);
}

AAXClient::~AAXClient() {
    // The channel buffers belong to the adapter even though the processing callback allocates
    // them.
    for (Vec<float>* channel : scratch_.channels) destroyFree(channel);
    // Listeners come off before `destroyClient`, because the parameters they hang on belong to the
    // client.
    for (int i = 0; i < client_->numParams(); ++i) client_->param(i)->removeListener(&paramListener_);
    destroyClient(client_);
}

AAX_Result AAXClient::InternalQueryInterface(const acfIID& iid, void** out) {
    // The cast to `IACFAAXClient*` makes the stored pointer that interface's own. A successful
    // query hands out a counted reference, hence the AddRef.
    if (out != nullptr && iid == myIID_IAAXClient) {
        IACFAAXClient* self = this;
        self->AddRef();
        *out = self;
        return kAAXSuccess;
    }
    return AAX_CEffectParametersOf::InternalQueryInterface(iid, out);
}

AAX_Result AAXClient::EffectInit() {
    // Every initialisation asks the processing callback for a reset and starts with the bypass
    // off.
    needsReset_.exchange(true);
    masterBypass_.exchange(false);
    // Registers the same "0", "1", … identifiers that `parseParameterID` reads back.
    for (int i = 0; i < client_->numParams(); ++i) automationDelegate()->RegisterParameter(ParameterIDText(i).text);
    float sampleRate = NAN;
    // When the host cannot give the sample rate, initialisation still succeeds but no latency is
    // reported.
    if (controller()->GetSampleRate(&sampleRate) != kAAXSuccess) return kAAXSuccess;
    controller()->SetSignalLatency(client_->latencySamples(double(sampleRate)));
    return kAAXSuccess;
}

AAX_Result AAXClient::EffectUninit() {
    // Unregisters exactly the identifiers EffectInit registered.
    for (int i = 0; i < client_->numParams(); ++i) automationDelegate()->UnregisterParameter(ParameterIDText(i).text);
    return kAAXSuccess;
}

// ---- Parameters -------------------------------------------------------------------------------

Parameter* AAXClient::parameterOf(AAX_CParamID id) const {
    // The bypass identifier is not decimal, so it fails the parse and yields null here.
    int index = parseParameterID(id, client_->numParams());
    return index < 0 ? nullptr : client_->param(index);
}

AAXClient::Target AAXClient::targetOf(AAX_CParamID id) const {
    // "MasterBypassID" gives {true, null}, "2" gives {true, parameter 2}, and "x" gives {false,
    // null}.
    if (isMasterBypass(id)) return {true, nullptr};
    Parameter* p = parameterOf(id);
    return {p != nullptr, p};
}

// Fills the host's output through `answer(parameter, output)`, the parameter being null for the
// master bypass.
template <typename Out, typename Answer>
AAX_Result AAXClient::answerFor(AAX_CParamID id, Out* out, Answer&& answer) const {
    Target target = targetOf(id);
    // The identifier is checked first, so an unknown identifier with a null output reports the
    // identifier.
    if (!target.valid) return kAAXInvalidParameterID;
    if (out == nullptr) return kAAXNullObject;
    answer(target.parameter, *out);
    return kAAXSuccess;
}

// A non-finite value from the host leaves the bypass as it is.
void AAXClient::setBypass(double normalized) {
    if (std::isfinite(normalized)) masterBypass_.exchange(isOnNormalized(normalized));
}

AAX_Result AAXClient::GetNumberOfParameters(int32_t* count) const {
    // One more than the client's count, for the bypass: 5 client parameters make 6.
    if (count == nullptr) return kAAXNullObject;
    *count = client_->numParams() + 1;
    return kAAXSuccess;
}

AAX_Result AAXClient::GetMasterBypassParameter(AAX_IString* id) const {
    if (id == nullptr) return kAAXNullObject;
    id->Set(kMasterBypassID);
    return kAAXSuccess;
}

AAX_Result AAXClient::GetParameterIsAutomatable(AAX_CParamID id, bool* automatable) const {
    // This uses `parameterOf`, not `targetOf`, so the bypass identifier gets
    // kAAXInvalidParameterID here.
    Parameter* p = parameterOf(id);
    if (p == nullptr) return kAAXInvalidParameterID;
    if (automatable == nullptr) return kAAXNullObject;
    *automatable = p->isAutomatable();
    return kAAXSuccess;
}

AAX_Result AAXClient::GetParameterNumberOfSteps(AAX_CParamID id, int32_t* steps) const {
    return answerFor(id, steps, [](Parameter* p, int32_t& out) {
        // An integer parameter reports its number of values, the bypass and boolean parameters
        // report 2, and every other parameter reports 2048.
        if (auto* integer = dynamic_cast<IntegerParameter*>(p)) out = integer->numValues();
        else out = p == nullptr || dynamic_cast<BoolParameter*>(p) != nullptr ? 2 : 2048;
    });
}

AAX_Result AAXClient::GetParameterName(AAX_CParamID id, AAX_IString* name) const {
    // A maxLength of -1 asks for the whole name, which setCut still limits to 255 bytes.
    return GetParameterNameOfLength(id, name, -1);
}

AAX_Result AAXClient::GetParameterNameOfLength(AAX_CParamID id, AAX_IString* name, int32_t maxLength) const {
    return answerFor(id, name, [&](Parameter* p, AAX_IString& out) {
        setCut(&out, p == nullptr ? kMasterBypassName : p->name(), maxLength);
    });
}

AAX_Result AAXClient::GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) const {
    // The bypass defaults to off.
    return answerFor(id, value, [](Parameter* p, double& out) { out = p == nullptr ? 0.0 : p->getNormalizedDefault(); });
}

AAX_Result AAXClient::GetParameterType(AAX_CParamID id, uint32_t* type) const {
    return answerFor(id, type, [](Parameter* p, uint32_t& out) {
        // The bypass is always reported as discrete.
        out = p == nullptr || p->isDiscrete() ? kAAXParameterTypeDiscrete : kAAXParameterTypeContinuous;
    });
}

AAX_Result AAXClient::GetParameterOrientation(AAX_CParamID, int32_t* orientation) const {
    // The identifier is not checked: every identifier, even an unknown one, gets orientation 0.
    if (orientation == nullptr) return kAAXNullObject;
    *orientation = 0;
    return kAAXSuccess;
}

AAX_Result AAXClient::GetParameterIndex(AAX_CParamID id, int32_t* index) const {
    // Client parameter 2 is host index 3, and the bypass is 0.
    return answerFor(id, index, [](Parameter* p, int32_t& out) { out = p == nullptr ? 0 : p->index() + 1; });
}

AAX_Result AAXClient::GetParameterIDFromIndex(int32_t index, AAX_IString* id) const {
    // The range runs up to numParams inclusive because of the bypass. Index 0 gives
    // "MasterBypassID" and index 3 gives "2".
    if (index < 0 || index > client_->numParams()) return kAAXInvalidParameterIndex;
    if (id == nullptr) return kAAXNullObject;
    id->Set(index == 0 ? kMasterBypassID : ParameterIDText(index - 1).text);
    return kAAXSuccess;
}

AAX_Result AAXClient::GetParameterValueInfo(AAX_CParamID, int32_t, int32_t* value) const {
    // Zeroes the output but reports the call as unimplemented.
    if (value != nullptr) *value = 0;
    return kAAXUnimplemented;
}

AAX_Result AAXClient::GetParameterValueFromString(AAX_CParamID id, double* value, const AAX_IString* text) const {
    Target target = targetOf(id);
    if (!target.valid) return kAAXInvalidParameterID;
    Parameter* p = target.parameter;
    if (value == nullptr || text == nullptr) return kAAXNullObject;
    const char* chars = text->Get();
    // A null text counts as empty with length 0, and the host's length is not read.
    size_t length = chars == nullptr ? 0 : text->Length();
    if (chars == nullptr) chars = "";
    if (p == nullptr) {
        *value = length == 2 && std::memcmp(chars, "on", 2) == 0 ? 1.0 : 0.0;
        return kAAXSuccess;
    }
    double normalized = 0.0;
    // When the parameter cannot parse the text, the output keeps its old value.
    if (!p->normalizedValueFromString(chars, length, normalized)) return kAAXInvalidStringConversion;
    *value = normalized;
    return kAAXSuccess;
}

AAX_Result AAXClient::GetParameterStringFromValue(AAX_CParamID id, double value, AAX_IString* text,
                                                  int32_t) const {
    return answerFor(id, text, [&](Parameter* p, AAX_IString& out) {
        if (p == nullptr) {
            // The text describes the value passed in, not the bypass's current state. The host's
            // maxLength is ignored here.
            out.Set(isOnNormalized(value) ? "on" : "off");
            return;
        }
        char buffer[32];
        p->stringFromNormalizedValue(value, buffer, sizeof buffer);
        out.Set(buffer);
    });
}

AAX_Result AAXClient::GetParameterValueString(AAX_CParamID id, AAX_IString* text, int32_t maxLength) const {
    return answerFor(id, text, [&](Parameter* p, AAX_IString& out) {
        if (p == nullptr) {
            // Unlike GetParameterStringFromValue, this shows the bypass's current state.
            out.Set(masterBypass() ? "on" : "off");
            return;
        }
        // The buffer starts empty, so a maxLength of 0 or less sets an empty string. Otherwise the
        // limit is the smaller of maxLength and 32: 10 stays 10, and 100 becomes 32.
        char buffer[32] = "";
        if (maxLength > 0) p->toDisplayN(buffer, maxLength < int32_t(sizeof buffer) ? size_t(maxLength) : sizeof buffer);
        out.Set(buffer);
    });
}

AAX_Result AAXClient::GetParameterNormalizedValue(AAX_CParamID id, double* value) const {
    return answerFor(id, value, [this](Parameter* p, double& out) {
        out = p == nullptr ? (masterBypass() ? 1.0 : 0.0) : p->getNormalized();
    });
}

AAX_Result AAXClient::SetParameterNormalizedValue(AAX_CParamID id, double value) {
    // The bypass is checked first, because its identifier would fail `parameterOf`.
    if (isMasterBypass(id)) {
        setBypass(value);
        return kAAXSuccess;
    }
    Parameter* p = parameterOf(id);
    if (p == nullptr) return kAAXInvalidParameterID;
    p->setFromHost(value);
    return kAAXSuccess;
}

AAX_Result AAXClient::SetParameterNormalizedRelative(AAX_CParamID id, double delta) {
    if (isMasterBypass(id)) {
        // Adds the delta to the bypass's current 0 or 1, so from off a delta of 1.0 gives 1.0.
        // Only finiteness is checked before `setBypass`.
        setBypass((masterBypass() ? 1.0 : 0.0) + delta);
        return kAAXSuccess;
    }
    Parameter* p = parameterOf(id);
    if (p == nullptr) return kAAXInvalidParameterID;
    // With a current value of 0.9 and a delta of 0.3, the target 1.2 goes through
    // `clampNormalized` before reaching the parameter.
    const double target = p->getNormalized() + delta;
    if (!std::isnan(target)) p->setFromHost(clampNormalized(target)); // a non-number delta changes nothing
    return kAAXSuccess;
}

AAX_Result AAXClient::UpdateParameterNormalizedValue(AAX_CParamID id, double value, int32_t) {
    // The update type is ignored, so an update behaves exactly like a set.
    return SetParameterNormalizedValue(id, value);
}

AAX_Result AAXClient::UpdateParameterNormalizedRelative(AAX_CParamID id, double delta) {
    // Same path as a direct relative set.
    return SetParameterNormalizedRelative(id, delta);
}

AAX_Result AAXClient::GetNumberOfChanges(int32_t* count) const {
    if (count == nullptr) return kAAXNullObject;
    *count = numChanges_.load() & 0x7FFFFFFF;
    return kAAXSuccess;
}

// ---- Processing context and chunks --------------------------------------------------------------

// The address goes into the context only when the field has room for it.
AAX_Result AAXClient::ResetFieldData(int32_t fieldIndex, void* data, uint32_t size) const {
    // Any field reset marks the client for reset. The flag is mutable because this method is
    // const.
    needsReset_.exchange(true);
    // The field receives the raw bytes of this object's address, for the processing callback to
    // copy back.
    if (fieldIndex == kAdapterContextField && data != nullptr && size >= sizeof(void*)) {
        const AAXClient* self = this;
        std::memcpy(data, &self, sizeof self);
    }
    return kAAXSuccess;
}

AAX_Result AAXClient::GetNumberOfChunks(int32_t* count) const {
    if (count == nullptr) return kAAXNullObject;
    *count = 1;
    return kAAXSuccess;
}

AAX_Result AAXClient::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* id) const {
    if (id == nullptr) return kAAXNullObject;
    *id = index == 0 ? kChunkID : 0;
    return index == 0 ? kAAXSuccess : kAAXInvalidChunkIndex;
}

AAX_Result AAXClient::GetChunkSize(AAX_CTypeID id, uint32_t* size) const {
    if (size == nullptr) return kAAXNullObject;
    if (id != kChunkID) {
        *size = 0;
        return kAAXInvalidChunkID;
    }
    *size = uint32_t(CurrentChunk(*client_).bytes.length());
    return kAAXSuccess;
}

// The host's record has room for `size` bytes of data (what GetChunkSize reported); a chunk that
// has grown since is refused rather than written past the record.
AAX_Result AAXClient::GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) const {
    if (id != kChunkID) return kAAXInvalidChunkID;
    if (chunk == nullptr) return kAAXNullObject;
    CurrentChunk current(*client_);
    if (current.bytes.length() > chunk->size) return kAAXInvalidChunkSize;
    // The record's size field is updated to the bytes actually written, which may be fewer than it
    // had room for.
    chunk->size = uint32_t(current.bytes.length());
    std::memcpy(chunk->data, current.bytes.data(), current.bytes.length());
    return kAAXSuccess;
}

AAX_Result AAXClient::SetChunk(AAX_CTypeID id, const AAX_SPlugInChunk* chunk) {
    if (id != kChunkID) return kAAXInvalidChunkID;
    if (chunk == nullptr) return kAAXNullObject;
    bool err = false;
    // A failed load is reported to the host as kAAXInvalidChunkID.
    client_->presetBank().loadStateChunk(chunk->data, chunk->size, &err);
    return err ? kAAXInvalidChunkID : kAAXSuccess;
}

AAX_Result AAXClient::CompareActiveChunk(const AAX_SPlugInChunk* chunk, bool* isEqual) const {
    if (chunk == nullptr || isEqual == nullptr) return kAAXNullObject;
    CurrentChunk current(*client_);
    size_t length = current.bytes.length();
    *isEqual = length == chunk->size && (length == 0 || std::memcmp(current.bytes.data(), chunk->data, length) == 0);
    return kAAXSuccess;
}

} // namespace mivra
