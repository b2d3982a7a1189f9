/*
 * Decides whether a caller's tips may still be shown, from counts held in memory as an object of
 * objects and mirrored to a file. The constructor makes the folder, sets the path and loads the
 * records; from then on a changed count is written out at once, with the whole set. writeClass has
 * to run before isValidWithClass for a count to apply: a class without a record is refused, while
 * an unknown set of tips under a known class passes.
 */
#include "editor/photo/bars/HXTipsGuideManager.h"

#include <cmath>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/UIView.h"

namespace {
std::mutex& managerMutex() {
  static std::mutex m;
  return m;
}
// A slot instead of a plain static object lets TEST_reset destroy the manager and the next
// manager() build another.
std::unique_ptr<HXTipsGuideManager>& managerSlot() {  // guarded by managerMutex()
  static std::unique_ptr<HXTipsGuideManager> manager;
  return manager;
}

std::string base64(const std::string& text) {
  return NSStringEncoding::base64EncodedString(std::vector<uint8_t>(text.begin(), text.end()));
}
}  // namespace

HXTipsGuideManager& HXTipsGuideManager::manager() {
  std::lock_guard<std::mutex> lock(managerMutex());
  if (!managerSlot()) managerSlot() = std::make_unique<HXTipsGuideManager>();
  return *managerSlot();
}

// References obtained from manager() before this call dangle afterwards.
void HXTipsGuideManager::TEST_reset() {
  std::lock_guard<std::mutex> lock(managerMutex());
  managerSlot().reset();
}

HXTipsGuideManager::HXTipsGuideManager()
    : datas_(std::make_unique<nlohmann::json>(nlohmann::json::object())),
      serialQueue_(DispatchQueue::serial("HXTipsGuideManager.SerialQueue")) {
  const std::string folder = NSSandbox::caches() + "/HXTipsGuideManager";
  NSFileManager::defaultManager().createDirectoryAtPath(folder, true);
  dataPath_ = folder + "/HXTipsGuide.plist";
  // Needs dataPath_, so it comes last; the queue already exists from the initializer list.
  readData();
}

HXTipsGuideManager::~HXTipsGuideManager() = default;

std::string HXTipsGuideManager::getMainKeyWithClass(const std::string& className) {
  return className.empty() ? std::string() : base64(className);
}

std::string HXTipsGuideManager::getSubKeyWithRects(const std::vector<CGRect>&, const std::vector<std::string>& tips) {
  std::string joined;
  for (size_t i = 0; i < tips.size(); ++i) joined += (i ? "," : "") + tips[i];
  return base64(joined);
}

void HXTipsGuideManager::writeClass(const std::string& className, const std::vector<CGRect>& maskRects,
                                    const std::vector<std::string>& tips, uint64_t times) {
  const auto mainKey = getMainKeyWithClass(className);
  if (mainKey.empty()) return;
  auto& record = (*datas_)[mainKey];
  // operator[] has just added a null for an unknown class; this turns it, or a stray value from
  // the file, into an object that can take keys.
  if (!record.is_object()) record = nlohmann::json::object();
  const auto subKey = getSubKeyWithRects(maskRects, tips);
  // An existing count wins, so asking again with the same tips does not refill one that has run
  // down to -1.
  if (record.contains(subKey)) return;
  record[subKey] = int64_t(times);
  saveData();
}

bool HXTipsGuideManager::isValidWithClass(const std::string& className, const std::vector<CGRect>& maskRects,
                                          const std::vector<std::string>& tips) {
  const auto mainKey = getMainKeyWithClass(className);
  if (!enable_ || mainKey.empty() || !datas_->contains(mainKey) || !(*datas_)[mainKey].is_object()) return false;
  auto& record = (*datas_)[mainKey];
  const auto subKey = getSubKeyWithRects(maskRects, tips);
  // A missing or non-numeric entry reads as 0 and therefore passes without limit.
  const int64_t count = record.contains(subKey) && record[subKey].is_number() ? record[subKey].get<int64_t>() : 0;
  if (count > 0) {
    // Skips 0, which would mean no limit. A count of 3 becomes 2, 1, then -1, with true each time;
    // the fourth call returns false.
    record[subKey] = count == 1 ? int64_t(-1) : count - 1;
    saveData();
    return true;
  }
  return count == 0;
}

void HXTipsGuideManager::removeClass(const std::string& className, const std::vector<CGRect>& maskRects,
                                     const std::vector<std::string>& tips) {
  const auto mainKey = getMainKeyWithClass(className);
  if (!datas_->contains(mainKey)) return;
  auto& record = (*datas_)[mainKey];
  record.erase(getSubKeyWithRects(maskRects, tips));
  // An empty object left behind would make isValidWithClass let every set of this class's tips
  // through; without the entry it refuses them.
  if (record.empty()) datas_->erase(mainKey);
  saveData();
}

void HXTipsGuideManager::removeClass(const std::string& className) {
  datas_->erase(getMainKeyWithClass(className));
  saveData();
}

void HXTipsGuideManager::readData() {
  serialQueue_->sync([this] {
    auto bytes = readFileBytes(dataPath_);
    if (!bytes) return;  // no file: no records
    auto parsed = propertyListFromData(*bytes);
    // Anything but an object is dropped, as the lookups need keys; the records then stay as they
    // were.
    if (!parsed || !parsed.value().is_object()) {
      SystemLog::write("HXTipsGuide read error:" + (parsed ? std::string("not a dictionary") : parsed.error().localizedDescription()));
      return;
    }
    *datas_ = parsed.value();
  });
}

void HXTipsGuideManager::saveData() {
  serialQueue_->sync([this] {
    auto data = dataFromPropertyList(*datas_, PropertyListFormat::Binary);
    if (!data) {
      SystemLog::write("HXTipsGuide save error:" + data.error().localizedDescription());
      return;
    }
    writeFileAtomically(dataPath_, data.value().data(), data.value().size());
  });
}

// Each value is floored by itself: a frame of {20.5, 30, 60.5, 40} gives {15, 25, 70, 50}. The
// result is in the coordinates of the view's superview.
CGRect HXTipsGuideMaskRectOfView(const UIView& view) {
  const CGRect f = view.frame();
  return CGRectMake(std::floor(f.origin.x - 5), std::floor(f.origin.y - 5), std::floor(f.size.width + 10),
                    std::floor(f.size.height + 10));
}
