#pragma once
// What the audio track bar tells the view controller it sits on; both optional.
#include <memory>
#include <optional>
#include <vector>

#include "platform/runtime/Done.h"

class HXAudioItem;
class HXAudioTrackBar;

class HXAudioTrackBarDelegate {
 public:
  virtual ~HXAudioTrackBarDelegate() = default;
  // hx_audioTrackBar:didFinishAudioUrls: OK, with every item in table order.
  virtual std::optional<Done> hx_audioTrackBar(HXAudioTrackBar&, const std::vector<std::shared_ptr<HXAudioItem>>&) {
    return std::nullopt;
  }
  virtual std::optional<Done> hx_audioTrackBarDidCancel(HXAudioTrackBar&) { return std::nullopt; }
};
