#pragma once
// The comparisons of fetch options: a key, "==", and a whole number, as written with
// predicateWithFormat ("mediaType == %ld"). A plain value: any thread.
#include <cstdint>
#include <optional>
#include <string>

struct NSPredicate {
  std::string key;
  int64_t value = 0;

  // Nothing for a format that is not "KEY == %ld".
  static std::optional<NSPredicate> predicateWithFormat(const std::string& format, int64_t value);
  bool operator==(const NSPredicate&) const = default;
};

// The order of fetched objects by one key.
struct NSSortDescriptor {
  std::string key;
  bool ascending = true;

  static NSSortDescriptor sortDescriptorWithKey(std::string key, bool ascending) { return {std::move(key), ascending}; }
};
