/*
 * Makes the item for the video's own sound and recognises it later by its missing file and a title
 * equal to the localised default, looked up again for the check.
 */
#include "editor/video/HXAudioItem.h"

#include "editor/photo/common/NSBundleHXMediaEditing.h"

namespace {
std::string defaultTitle() { return HXME_localizedStringForKey("_HXME_defaultAudioItem_name"); }
}  // namespace

std::shared_ptr<HXAudioItem> HXAudioItem::defaultAudioItem() {
  auto item = std::make_shared<HXAudioItem>();
  item->setTitle(defaultTitle());
  item->setIsEnable(true);
  return item;
}

bool HXAudioItem::isOriginal() const { return !url_ && title_ == defaultTitle(); }
