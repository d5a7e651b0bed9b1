#include <cstdarg>
#include <cstdio>
#include <string>

#include "wren/runtime/strings.h"
#include "wren/runtime/vm.h"

namespace wren {

Outcome fail(WrenVM* vm, Value error) {
  vm->fiber->error = error;
  return Outcome::Error;
}

Outcome failText(WrenVM* vm, std::string_view text) { return fail(vm, stringValue(vm, text)); }

Outcome failFormat(WrenVM* vm, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return failText(vm, text);
}

Outcome methodMissing(WrenVM* vm, Class* cls, uint32_t symbol) {
  std::string text = std::string(view(cls->name)) + " does not implement '" + vm->methodNames.name(symbol) + "'.";
  return failText(vm, text);
}

}  // namespace wren

#include "wren/runtime/functions.h"
#include "wren/runtime/interpreter.h"

namespace wren {

namespace {

// Frames shown at each end of a long stack trace; those between are counted on one line.
constexpr uint32_t kTraceEnds = 10;

// Host call stubs and the core library's own code stay out of traces.
bool traced(const Frame& frame) {
  const Module* module = frame.closure->proto->module;
  return module != nullptr && module->name != nullptr;
}

int frameLine(const Frame& frame) {
  const Proto* proto = frame.closure->proto;
  return lineAt(proto, static_cast<uint32_t>(frame.pc > proto->code ? frame.pc - proto->code - 1 : 0));
}

void reportFrame(WrenVM* vm, const Frame& frame) {
  WrenErrorFn report = vm->config.errorFn;
  const Proto* proto = frame.closure->proto;
  const char* module = proto->module->name->bytes();
  if ((frame.flags & kFrameAllocating) == 0) report(vm, WREN_ERROR_STACK_TRACE, module, frameLine(frame), proto->name->bytes());
  if (frame.flags & kFrameConstructor) {
    // A constructor shows as its initializer and the metaclass method that ran it.
    std::string_view name = view(proto->name);
    std::string constructor(name.substr(0, 5) == "init " ? name.substr(5) : name);
    report(vm, WREN_ERROR_STACK_TRACE, module, proto->constructorLine, constructor.c_str());
  }
}

}  // namespace

void reportRuntimeError(WrenVM* vm, Fiber* fiber) {
  WrenErrorFn report = vm->config.errorFn;
  if (report == nullptr) return;
  Value error = fiber->error;
  report(vm, WREN_ERROR_RUNTIME, nullptr, -1, isKind(error, Kind::String) ? as<String>(error)->bytes() : "[error object]");
  uint32_t total = 0;
  for (uint32_t i = 0; i < fiber->frameCount; i++) total += traced(fiber->frames[i]) ? 1 : 0;
  // A runaway recursion would print millions of frames: its innermost and outermost tell
  // where it went round.
  bool cut = total > 2 * kTraceEnds + 1;
  uint32_t shown = 0;
  for (uint32_t i = fiber->frameCount; i-- > 0;) {
    const Frame& frame = fiber->frames[i];
    if (!traced(frame)) continue;
    uint32_t k = shown++;
    if (cut && k >= kTraceEnds && k < total - kTraceEnds) {
      if (k == kTraceEnds) {
        std::string text = "(" + std::to_string(total - 2 * kTraceEnds) + " frames left out)";
        report(vm, WREN_ERROR_STACK_TRACE, frame.closure->proto->module->name->bytes(), frameLine(frame), text.c_str());
      }
      continue;
    }
    reportFrame(vm, frame);
  }
}

}  // namespace wren
