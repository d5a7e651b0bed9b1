// How far the compiler may still recurse on the current thread's stack.
//
// The parser and the code generator recurse once per level of nesting (an expression or a
// statement inside another). Besides the fixed cap on levels, each level checks that the
// stack still has room, so that deep nesting ends in a compile error on any thread: a host
// may compile on a thread with a small stack (512 KB is common), and a level takes several
// kilobytes in a sanitized build.
#pragma once

#include <cstdint>

namespace wren {

class StackRoom {
public:
  // Measures the calling thread's stack; the room is what lies below the caller's frame.
  StackRoom();
  // Whether the caller may go one level deeper.
  bool enough() const {
    auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return here > floor_;
  }

private:
  uintptr_t floor_;
};

}  // namespace wren
