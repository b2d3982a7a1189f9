#pragma once
// The native views feature ("NativeObj"): pages draw native views made and kept by the
// core's app window, keep named bitmaps in native memory, and run transitions between two
// views. One object per page; main thread only, except the bitmap file work, which runs on
// the core's background queue and answers on the main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/ZPPlugin.h"

class ClassTable;

class ZPNativeObj : public ZPPlugin {
 public:
  ~ZPNativeObj() override;

  // ---- views, draw items and events (ZPNativeObjViews.cpp) ----

  // ---- bitmaps (ZPNativeObjBitmaps.cpp) ----

  // ---- transitions (ZPNativeObjAnimations.cpp) ----

 private:
  // ---- views ----

  // ---- bitmaps ----

  // ---- transitions ----
};

void registerZPNativeObj(ClassTable& table);
