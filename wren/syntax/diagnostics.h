// Compile errors of one module, gathered while parsing (lexer errors as the lexer reaches
// them, two tokens ahead of the parser) and generating code, then reported in that order.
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

  const std::vector<Entry>& entries() const { return entries_; }

private:
  std::vector<Entry> entries_;
};

}  // namespace wren
