#pragma once
// The picker's process-wide manager as the photo editor sees it: the option of the current
// pick or capture, the unedited picture of a crop flow and the three crop callbacks. The
// opener stores them (main thread); the editor reads them anew each time and calls the
// callbacks, some from global queues, so every field is under one lock. Any thread.
#include <functional>
#include <memory>
#include <mutex>

#include "platform/foundation/NSError.h"

struct ZPBaseOption;
class UIImage;
class UIViewController;

class VNQMImageManager {
 public:
  using CropSuccessCallback = std::function<void(std::shared_ptr<UIImage>)>;
  using CropFailCallback = std::function<void(NSError)>;
  using CropCancelCallback = std::function<void(std::shared_ptr<UIViewController>)>;

  // Made once on first use; never absent.
  static std::shared_ptr<VNQMImageManager> manager();

  std::shared_ptr<ZPBaseOption> option() const;
  void setOption(std::shared_ptr<ZPBaseOption> option);
  // Stays until replaced.
  std::shared_ptr<UIImage> originalEditImage() const;
  void setOriginalEditImage(std::shared_ptr<UIImage> image);
  CropSuccessCallback cropSuccessCallback() const;
  void setCropSuccessCallback(CropSuccessCallback callback);
  CropFailCallback cropFailCallback() const;
  void setCropFailCallback(CropFailCallback callback);
  CropCancelCallback cropCancelCallback() const;
  void setCropCancelCallback(CropCancelCallback callback);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<ZPBaseOption> option_;           // guarded by mutex_
  std::shared_ptr<UIImage> originalEditImage_;     // guarded by mutex_
  CropSuccessCallback cropSuccessCallback_;        // guarded by mutex_
  CropFailCallback cropFailCallback_;              // guarded by mutex_
  CropCancelCallback cropCancelCallback_;          // guarded by mutex_
};
