#include "wren/syntax/stackroom.h"

#include <pthread.h>

namespace wren {

namespace {

// Left unused below the deepest level: reporting the error, and one level's own frames.
constexpr uintptr_t kReserve = 96 * 1024;
// Assumed free below the caller when the thread cannot tell its stack's bounds.
constexpr uintptr_t kAssumedRoom = 256 * 1024;

// The lowest address of the calling thread's stack, or 0 when unknown.
uintptr_t stackBottom() {
#if defined(__APPLE__)
  pthread_t self = pthread_self();
  auto top = reinterpret_cast<uintptr_t>(pthread_get_stackaddr_np(self));
  return top - pthread_get_stacksize_np(self);
#else
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* low = nullptr;
  size_t size = 0;
  int failed = pthread_attr_getstack(&attr, &low, &size);
  pthread_attr_destroy(&attr);
  return failed != 0 ? 0 : reinterpret_cast<uintptr_t>(low);
#endif
}

}  // namespace

StackRoom::StackRoom() {
  auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  uintptr_t bottom = stackBottom();
  if (bottom == 0 || bottom >= here) bottom = here > kAssumedRoom ? here - kAssumedRoom : 0;
  floor_ = here - bottom > kReserve ? bottom + kReserve : here;
}

}  // namespace wren
