/*
 * Reads and writes the x87 control word and the SSE MXCSR register, and saves, sets and restores
 * both around a scope.
 */
#include "mivra/core/fpcontrol.h"

#include <xmmintrin.h>

namespace mivra {

uint16_t getFPUControlState() {
    uint16_t word;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

void setFPUControlState(uint16_t word) {
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(word));
}

uint32_t getSSEControlState() { return _mm_getcsr(); }

void setSSEControlState(uint32_t mxcsr) { _mm_setcsr(mxcsr); }

// MXCSR is set before the x87 word, and the destructor restores them in the same order.
FPStateGuard::FPStateGuard() {
    savedMXCSR_ = getSSEControlState();
    setSSEControlState(kMXCSR);
    savedX87_ = getFPUControlState();
    setFPUControlState(kX87ControlWord);
}

FPStateGuard::~FPStateGuard() {
    setSSEControlState(savedMXCSR_);
    setFPUControlState(savedX87_);
}

} // namespace mivra
