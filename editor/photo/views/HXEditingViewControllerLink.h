#pragma once
// What the editing view needs of the photo editing controller in the fixed-size crop mode:
// a turned picture to load in place of the current one. Held weakly. Main thread only.
#include <memory>

class UIImage;

class HXEditingViewControllerLink {
 public:
  virtual ~HXEditingViewControllerLink() = default;
  // Loads the picture into the editing view, resets the crop and opens clipping mode again.
  virtual void refreshViewController(const std::shared_ptr<UIImage>& image) = 0;
};
