#pragma once
// The advertising identifier of the simulated device. Any thread.
#include <string>

class ASIdentifierManager {
 public:
  static ASIdentifierManager& sharedManager();
  // The identifier as an upper-case UUID string.
  std::string advertisingIdentifier() const;
};
