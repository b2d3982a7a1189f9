#pragma once
// The video editor's edit state, kept in memory only: the clipping view's layers and range
// ("CLipping" keys) and the editing view's audio list. Each entry only when it has something
// to say; an edit with nothing in it is no state at all. Plain records.
#include <optional>
#include <string>
#include <vector>

#include "editor/photo/brushes/HXDrawView.h"
#include "editor/photo/stickers/HXStickerView.h"
#include "editor/video/HXDataFilterVideoView.h"

// "HXVideoCLippingViewData": the trimmed range and the rate.
struct HXVideoClippingViewRangeData {
  double HXVideoCLippingViewData_startTime = 0;
  double HXVideoCLippingViewData_endTime = 0;
  float HXVideoCLippingViewData_rate = 1;
};

struct HXVideoClippingViewPhotoEditData {
  std::optional<HXDrawViewData> HXVideoCLippingViewData_draw;
  std::optional<HXStickerViewData> HXVideoCLippingViewData_sticker;
  std::optional<HXDataFilterVideoViewData> HXVideoCLippingViewData_filter;
  std::optional<HXVideoClippingViewRangeData> HXVideoCLippingViewData;
};

// One audio item.
struct HXVideoEditingViewAudioItemData {
  std::optional<std::string> HXVideoEditingViewData_audioTitle;
  std::optional<std::string> HXVideoEditingViewData_audioUrl;  // a file URL
  bool HXVideoEditingViewData_audioOriginal = false;
  bool HXVideoEditingViewData_audioEnable = false;
};

// "HXVideoEditingViewData": the audio list, in list order.
struct HXVideoEditingViewAudioData {
  std::vector<HXVideoEditingViewAudioItemData> HXVideoEditingViewData_audioUrlList;
};

struct HXVideoEditingViewPhotoEditData {
  std::optional<HXVideoClippingViewPhotoEditData> HXVideoEditingViewData_clipping;
  std::optional<HXVideoEditingViewAudioData> HXVideoEditingViewData;
};
