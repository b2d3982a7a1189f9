/*
 * Keeps one settings object, made on demand. The mutex covers making, handing out and dropping the
 * instance, not its fields. After free, holders keep the old object alive while the next
 * shareInstance makes a new one with the defaults of _normalInit.
 */
#include "editor/photo/stickers/YRConfigTool.h"

#include <mutex>

#include "platform/foundation/DispatchQueue.h"

namespace {
std::mutex instanceMutex;
std::shared_ptr<YRConfigTool> instance;  // guarded by instanceMutex
}  // namespace

std::shared_ptr<YRConfigTool> YRConfigTool::shareInstance() {
  std::lock_guard lock(instanceMutex);
  if (!instance) instance = std::make_shared<YRConfigTool>();
  return instance;
}

void YRConfigTool::free() {
  std::lock_guard lock(instanceMutex);
  instance.reset();
}

YRConfigTool::YRConfigTool() { _normalInit(); }

void YRConfigTool::_normalInit() {
  selectTitleColor_ = UIColor::redColor();
  normalTitleColor_ = UIColor::whiteColor();
  itemMargin_ = 10;
  // Global kind: its tasks run on the pool with no order, several at once.
  concurrentQueue_ = std::make_shared<DispatchQueue>(DispatchQueue::Kind::Global, "dyr.ConfigTool.queue");
  normalImage_ = nullptr;
  failureImage_ = nullptr;
  itemSize_ = CGSizeMake(80, 80);
}

UIColor YRConfigTool::selectTitleColor() {
  // A colour set to std::nullopt comes back as the default, which is stored, so this getter can
  // write.
  if (!selectTitleColor_) selectTitleColor_ = UIColor::redColor();
  return *selectTitleColor_;
}

UIColor YRConfigTool::normalTitleColor() {
  if (!normalTitleColor_) normalTitleColor_ = UIColor::whiteColor();
  return *normalTitleColor_;
}
