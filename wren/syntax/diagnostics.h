// Compile errors of one module, gathered while parsing and generating code, then reported in
// source order (messages found only at the end of the module come last).
#pragma once

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace wren {

class Diagnostics {
public:
  struct Entry {
    long position;  // offset in the source of where the error is
    int line;
    std::string message;
  };

  void add(long position, int line, std::string message) { entries_.push_back({position, line, std::move(message)}); }
  void addAtEnd(int line, std::string message) { add(LONG_MAX, line, std::move(message)); }
  bool any() const { return !entries_.empty(); }

  std::vector<Entry> sorted() const {
    std::vector<Entry> result = entries_;
    std::stable_sort(result.begin(), result.end(), [](const Entry& a, const Entry& b) { return a.position < b.position; });
    return result;
  }

private:
  std::vector<Entry> entries_;
};

}  // namespace wren
