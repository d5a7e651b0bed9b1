// A VM whose output and errors are collected as text, for tests of the embedding API.
#pragma once

#include <string>

#include "wren/include/wren.h"
#include "wren/include/wren_internal.h"

// Owns a VM whose user data points back at this object, which is how the callbacks find out and
// err.
struct CapturedVM {
  WrenVM* vm = nullptr;
  std::string out;
  std::string err;

  explicit CapturedVM(void (*adjust)(WrenConfiguration*) = nullptr, void* userData = nullptr) {
    WrenConfiguration config;
    wrenInitConfiguration(&config);
    config.writeFn = [](WrenVM* vm, const char* text) { self(vm)->out += text; };
    // The formats follow the lines the suite harness parses: "[module line N] message" for compile
    // errors, the bare message for runtime errors, and "[module line N] in fn" for trace frames.
    config.errorFn = [](WrenVM* vm, WrenErrorType type, const char* module, int line, const char* message) {
      std::string& e = self(vm)->err;
      switch (type) {
        case WREN_ERROR_COMPILE: e += "[" + std::string(module) + " line " + std::to_string(line) + "] " + message; break;
        case WREN_ERROR_RUNTIME: e += message; break;
        case WREN_ERROR_STACK_TRACE:
          e += "[" + std::string(module) + " line " + std::to_string(line) + "] in " + message;
          break;
      }
      e += "\n";
    };
    config.userData = this;
    // adjust runs after the callbacks and userData are set, so it may replace them; if it replaces
    // userData, self() stops working.
    if (adjust != nullptr) adjust(&config);
    extraUserData = userData;
    vm = wrenNewVM(&config);
  }
  ~CapturedVM() { wrenFreeVM(vm); }
  // Copying is deleted because the VM's user data holds this address and the destructor frees the
  // VM.
  CapturedVM(const CapturedVM&) = delete;
  CapturedVM& operator=(const CapturedVM&) = delete;

  WrenInterpretResult run(const char* source, const char* module = "main") {
    return wrenInterpret(vm, module, source);
  }

  static CapturedVM* self(WrenVM* vm) { return static_cast<CapturedVM*>(wrenGetUserData(vm)); }
  void* extraUserData = nullptr;
};
