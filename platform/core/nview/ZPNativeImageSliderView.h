#pragma once
// The core's image slider: zoomable images in a paging scroll view with an indicator (dots or
// "n/m"), full screen as an image preview or in a page as a native view; remote images are
// downloaded into the runtime's temporary folder. Long presses go to its delegate. Main
// thread only; owned by its superview; the delegate and the context are held weakly.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/UIScrollViewDelegate.h"
#include "platform/ui/UIView.h"

class JLPathContext;
class UIImage;
class UIImageView;
class UILabel;
class UIScrollView;
class ZPPlugin;

// VNSlidrImageItemDelegate: told of a long press on an image.
class VNSlidrImageItemDelegate {
 public:
  virtual ~VNSlidrImageItemDelegate() = default;
  // `url` is the image's source as the page gave it, `path` the file shown (for a remote
  // image the downloaded copy; empty until it has arrived).
  virtual void longPressForIndex(int64_t index, const std::string& url, const std::string& path) = 0;
};

class ZPNativeImageSliderView : public UIView, public UIScrollViewDelegate {
 public:
  // Indicator kinds.
  static constexpr int64_t kIndicatorNone = 0, kIndicatorDefault = 1, kIndicatorNumber = 2;

  ZPNativeImageSliderView();
  // Options: "images" ([{"src"}]), "current" (index), "loop", "fullscreen", "indicator"
  // (0 none, 1 dots, 2 number), "baseURL" (what relative sources resolve against).
  static std::shared_ptr<ZPNativeImageSliderView> initWithOptions(const nlohmann::json& options);
  // Sets the images: a list of {"src"} records (or plain source texts) read against
  // `BaseURL`. `appendNode` adds them after the images shown, keeping the current one;
  // otherwise they replace them and the first is current.
  void setContentImages(const nlohmann::json& images, const std::string& BaseURL, bool appendNode);

  // ---- settings ----
  std::shared_ptr<VNSlidrImageItemDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<VNSlidrImageItemDelegate>& d) { delegate_ = d; }
  // The plugin that shows the slider.
  std::shared_ptr<ZPPlugin> context() const { return context_.lock(); }
  void setContext(const std::shared_ptr<ZPPlugin>& plugin) { context_ = plugin; }
  // The app whose folders resolve the images' page paths ("_www/", "_doc/", ...); without it
  // only absolute paths load.
  void setPathContext(const std::shared_ptr<JLPathContext>& app);
  int64_t belongTo() const { return belongTo_; }
  void setBelongTo(int64_t value) { belongTo_ = value; }
  UIColor sliderBgColor() const { return sliderBgColor_; }
  void setSliderBgColor(const UIColor& color);
  bool isPreviewImage() const { return isPreviewImage_; }
  void setIsPreviewImage(bool value) { isPreviewImage_ = value; }
  bool itemsCanZooming() const { return itemsCanZooming_; }
  void setItemsCanZooming(bool value);
  bool loop() const { return loop_; }
  bool fullscreen() const { return fullscreen_; }
  int64_t indicator() const { return indicator_; }

  // ---- content ----
  size_t numberOfImages() const { return items_.size(); }
  int64_t currentIndex() const { return current_; }
  void setCurrentIndex(int64_t index, bool animated = false);
  // The source of an image as given, and the file it is shown from (empty when none).
  std::string urlAtIndex(size_t index) const;
  std::string pathAtIndex(size_t index) const;
  // The decoded image, once loaded (decoding runs on a global queue).
  std::shared_ptr<UIImage> imageAtIndex(size_t index) const;
  // What the indicator shows: "2/5" for the number, "" otherwise.
  std::string indicatorText() const;

  // Fades out and leaves its superview.
  void exitBroswerMode();

  std::optional<Done> scrollViewDidEndDecelerating(UIScrollView& scrollView) override;
  std::optional<std::shared_ptr<UIView>> viewForZoomingInScrollView(UIScrollView& scrollView) override;
  std::optional<Done> scrollViewDidEndZooming(UIScrollView& scrollView, UIView* view, double scale) override;

 protected:
  void layoutSubviews() override;
  void didMoveToSuperview() override;

 private:
  struct Item {
    std::string url;
    std::string baseURL;  // what a relative url reads against
    std::string path;
    std::shared_ptr<UIImage> image;
    bool fetching = false;  // a remote image on its way
  };
  struct Page {
    std::shared_ptr<UIScrollView> zoom;  // zooms its image view
    std::shared_ptr<UIImageView> imageView;
  };
  void buildPages();
  void loadAll();
  void load(size_t item);
  void showImage(size_t item);
  void handleLongPress();
  void handleTap();
  void updateIndicator();
  // Page p of the scroll view shows item (p - 1) mod n when looping (a copy at each end).
  size_t pageCount() const;
  size_t itemForPage(size_t page) const;
  size_t pageForItem(size_t item) const;

  std::weak_ptr<VNSlidrImageItemDelegate> delegate_;
  std::weak_ptr<ZPPlugin> context_;
  std::weak_ptr<JLPathContext> pathContext_;
  int64_t belongTo_ = 0;
  UIColor sliderBgColor_ = UIColor::blackColor();
  bool isPreviewImage_ = false;
  bool itemsCanZooming_ = false;
  bool loop_ = false;
  bool fullscreen_ = false;
  int64_t indicator_ = kIndicatorDefault;
  std::vector<Item> items_;
  uint64_t generation_ = 0;  // a new image list drops loads of the old one
  int64_t current_ = 0;
  bool exiting_ = false;
  std::shared_ptr<UIScrollView> scroll_;
  std::vector<Page> pages_;
  std::shared_ptr<UILabel> numberLabel_;
  std::shared_ptr<UIView> dots_;
};
