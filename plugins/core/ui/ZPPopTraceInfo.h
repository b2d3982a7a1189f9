#pragma once
// One open dialog of the native UI plugin: its kind, the callback to answer and the dialog
// itself, referred to without owning it. Main thread only; owned by the plugin's table.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/NSObject.h"


class ZPPopTraceInfo : public NSObject {
 public:
  // Kinds: 3 confirm through the core's alert controller, 4 legacy prompt, 5 legacy action
  // sheet, 6 action sheet shown as an alert controller.
  static std::shared_ptr<ZPPopTraceInfo> infoWithType(int64_t type, std::string cb) {
    auto info = std::make_shared<ZPPopTraceInfo>();
    info->type = type;
    info->JSCbID = std::move(cb);
    return info;
  }
  // The tracking key of a dialog: its address as text.
  static std::string getObjectKey(const void* object) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", object);
    return text;
  }

  int64_t type = 0;
  std::string JSCbID;
  std::weak_ptr<NSObject> alertView;
  std::weak_ptr<NSObject> actionSheet;
  std::vector<int64_t> buttonIndexs;
};
