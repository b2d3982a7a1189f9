#pragma once
// What the trimmer's range view tells its delegate as the range is dragged; each operation
// optional (the default answers "not handled"). Main thread.
#include <optional>

#include "platform/runtime/Done.h"

class HXVideoTrimmerGridView;

class HXVideoTrimmerGridViewDelegate {
 public:
  virtual ~HXVideoTrimmerGridViewDelegate() = default;
  virtual std::optional<Done> hx_videoTrimmerGridViewDidBeginResizing(HXVideoTrimmerGridView&) { return std::nullopt; }
  // Only when the range changed.
  virtual std::optional<Done> hx_videoTrimmerGridViewDidResizing(HXVideoTrimmerGridView&) { return std::nullopt; }
  virtual std::optional<Done> hx_videoTrimmerGridViewDidEndResizing(HXVideoTrimmerGridView&) { return std::nullopt; }
};
