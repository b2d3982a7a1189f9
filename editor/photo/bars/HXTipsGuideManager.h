#pragma once
// How often each caller's set of tips may still be shown, kept in the caches folder
// (HXTipsGuideManager/HXTipsGuide.plist, a binary property list keyed by the Base64 of the
// caller's class name, then of its tips joined with ","). A remaining count above 0 shows
// the tips that many more times (1 becomes -1), 0 always, below 0 never. One per process;
// called from the main thread, the file read and written on its serial queue while the
// caller waits.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/UIGeometry.h"

class DispatchQueue;
class UIView;

class HXTipsGuideManager {
 public:
  static HXTipsGuideManager& manager();

  bool isEnable() const { return enable_; }
  void setEnable(bool enable) { enable_ = enable; }
  const std::string& dataPath() const { return dataPath_; }

  // Stores a record with the count unless one exists (whatever `times`).
  void writeClass(const std::string& className, const std::vector<CGRect>& maskRects,
                  const std::vector<std::string>& tips, uint64_t times);
  // Whether the tips show now; counts the showing down.
  bool isValidWithClass(const std::string& className, const std::vector<CGRect>& maskRects,
                        const std::vector<std::string>& tips);
  void removeClass(const std::string& className, const std::vector<CGRect>& maskRects,
                   const std::vector<std::string>& tips);
  void removeClass(const std::string& className);

  static std::string getMainKeyWithClass(const std::string& className);
  // The areas play no part in the key.
  static std::string getSubKeyWithRects(const std::vector<CGRect>& maskRects, const std::vector<std::string>& tips);
  void readData();
  void saveData();

  // The next manager() starts again from the file, as after a restart.
  static void TEST_reset();

  HXTipsGuideManager();
  ~HXTipsGuideManager();

 private:
  bool enable_ = true;
  std::unique_ptr<nlohmann::json> datas_;  // the records: an object
  std::string dataPath_;
  std::shared_ptr<DispatchQueue> serialQueue_;
};

// A view's frame grown by 5 points on every side, each value rounded down: the clear area
// of a tip about that view.
CGRect HXTipsGuideMaskRectOfView(const UIView& view);
