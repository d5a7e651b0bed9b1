#pragma once
// An FL Studio host that answers every call and records nothing: for measurements, allocation
// counts and fuzzing. The mixing-time message reports `ticks`.

#include "mivra/flp/types.h"

namespace mivra::testutil {

class QuietFLHost final : public TFruityPlugHost {
public:
    intptr_t Dispatcher(intptr_t, intptr_t id, intptr_t, intptr_t value) override {
        if (id == kHostGetMixingTime && value != 0) reinterpret_cast<double*>(value)[0] = ticks;
        return 0;
    }
    void ParameterChanged(intptr_t, int32_t, int32_t) override {}
    void hostOperation2() override {}
    void hostOperation3() override {}
    void hostOperation4() override {}
    void hostOperation5() override {}
    void hostOperation6() override {}
    void hostOperation7() override {}
    void hostOperation8() override {}
    void MIDIOut(intptr_t, intptr_t) override {}

    double ticks = 0.0;
};

} // namespace mivra::testutil
