#pragma once
// What the video trimmer tells the editing view as its range is dragged, the range in whole
// points of the trimmer's width; each operation optional. Main thread.
#include <optional>

#include "platform/runtime/Done.h"
#include "platform/ui/UITextFieldDelegate.h"

class HXVideoTrimmerView;

class HXVideoTrimmerViewDelegate {
 public:
  virtual ~HXVideoTrimmerViewDelegate() = default;
  virtual std::optional<Done> hx_videoTrimmerViewDidBeginResizing(HXVideoTrimmerView&, NSRange) { return std::nullopt; }
  virtual std::optional<Done> hx_videoTrimmerViewDidResizing(HXVideoTrimmerView&, NSRange) { return std::nullopt; }
  virtual std::optional<Done> hx_videoTrimmerViewDidEndResizing(HXVideoTrimmerView&, NSRange) { return std::nullopt; }
};
