// Names to dense numbers: method signatures (one table per VM, so a call site and a class
// agree on a method by number) and module variables (one table per module).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wren {

class SymbolTable {
public:
  static constexpr uint32_t kMissing = UINT32_MAX;

  uint32_t find(std::string_view name) const {
    auto it = ids_.find(name);
    return it == ids_.end() ? kMissing : it->second;
  }
  uint32_t intern(std::string_view name) {
    auto it = ids_.find(name);
    if (it != ids_.end()) return it->second;
    auto id = static_cast<uint32_t>(names_.size());
    names_.emplace_back(name);
    ids_.emplace(names_.back(), id);
    return id;
  }
  const std::string& name(uint32_t id) const { return names_[id]; }
  uint32_t size() const { return static_cast<uint32_t>(names_.size()); }

private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> ids_;
  std::vector<std::string> names_;
};

}  // namespace wren
