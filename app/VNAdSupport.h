#pragma once
// The advertising-identifier query that the core calls by class and selector name.
#include <string>

#include "platform/runtime/NSObject.h"

class ClassTable;

class VNAdSupport : public NSObject {
 public:
  static std::string getIdfaIndentify();
};

void registerVNAdSupport(ClassTable& table);
