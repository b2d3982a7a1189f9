/*
 * Packs page events into the object or user info their observers read, then posts them on the
 * default notification centre. Each call builds its payload afresh and keeps no state. The
 * search-input post takes its object from searchInputObject, so callers that need the same
 * dictionary can build it without posting.
 */
#include "platform/core/engine/QLRCoreFrameEvents.h"

#include <nlohmann/json.hpp>

#include "platform/core/engine/QLRCoreAppFrame.h"
#include "platform/core/engine/QLRCoreNotifications.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/runtime/NSArray.h"
#include "platform/runtime/NSDictionary.h"
#include "platform/runtime/NSNumber.h"
#include "platform/runtime/NSString.h"

// A null frame posts nothing, as observers take the frame from the array's first place and the
// progress from its second.
void QLRCoreFrameEvents::postProgress(const std::shared_ptr<QLRCoreAppFrame>& frame, double progress) {
  if (!frame) return;
  auto object = NSArray::arrayWithItems({frame, NSNumber::numberWithDouble(progress)});
  NSNotificationCenter::defaultCenter().postNotificationName(QLRCoreAppFrameProgressChangeNotificationKey, object);
}

std::shared_ptr<NSDictionary> QLRCoreFrameEvents::searchInputObject(const std::string& windowId, const std::string& key,
                                                                    const std::string& value) {
  return NSDictionary::dictionaryWithEntries({
      {NSString::stringWithString("NwindowId"), NSString::stringWithString(windowId)},
      {NSString::stringWithString(key), NSString::stringWithString(value)},
  });
}

void QLRCoreFrameEvents::postSearchInput(const char* name, const std::string& windowId, const std::string& key,
                                         const std::string& value) {
  NSNotificationCenter::defaultCenter().postNotificationName(name, searchInputObject(windowId, key, value));
}

// The object is null because a group is known here only by its id. Observers must tell groups
// apart by the id in the user info.
void QLRCoreFrameEvents::postGroupSelectchanged(const std::string& groupId, int64_t index) {
  NSNotificationCenter::defaultCenter().postNotificationName(
      H5CoreWebviewGroupSelectchanged, nullptr, nlohmann::json({{g_qlr_string_id, groupId}, {"page", index}}));
}
