#pragma once
// Pictures of web views for bitmaps: the window's content area (or a clip of it) at the main
// screen's scale, and the pure-white test of a capture. Internal to plugins/core/nview.
// captureFrame on the main thread; isPureWhite on any thread.
#include <memory>

#include <nlohmann/json_fwd.hpp>

class QLRCoreAppFrame;
class UIImage;

class ZPNativeObjCapture {
 public:
  // The frame's content, cut to the options' "clip" (read against the content size) when it
  // reads; null when nothing could be drawn.
  static std::shared_ptr<UIImage> captureFrame(QLRCoreAppFrame& frame, const nlohmann::json& options);
  static bool isPureWhite(const UIImage& image);
};
