#pragma once
// printf-style formatting with %@ for objects, as CFStringCreateWithFormat and NSLog do it.

#include <cstdarg>
#include <string>

namespace standin {

// Formats `format` with `args`; each %@ takes an object pointer and inserts
// `describeObject(object)` (a null object inserts "(null)").
std::string formatWithObjects(const char* format, va_list args, std::string (*describeObject)(const void* object));

} // namespace standin
