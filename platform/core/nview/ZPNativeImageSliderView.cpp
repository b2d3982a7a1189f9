/*
 * Shows a list of pictures as swipeable pages with dots or a number for the position.
 * setContentImages fills items_, buildPages makes their pages, and loading starts once the view
 * has a superview. load fetches or decodes a picture on other threads and returns to the main
 * queue to store and show it. current_ counts items, not pages; pageForItem and itemForPage
 * convert between them, as looping adds copies at both ends. A shared_ptr must already hold the
 * slider when buildPages runs, because it takes handles to itself.
 */
#include "platform/core/nview/ZPNativeImageSliderView.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/core/net/JLNetConnection.h"
#include "platform/core/net/JLNetConnectionDelegate.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/core/base/QLRStringConstants.h"
#include "platform/core/bundle/JLPathContext.h"
#include "platform/core/base/ZPPluginParamHelper.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSHTTPURLResponse.h"
#include "platform/foundation/NSSandbox.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UILongPressGestureRecognizer.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITapGestureRecognizer.h"

using nlohmann::json;
using Helper = ZPPluginParamHelper;

namespace {
constexpr double kExitDuration = 0.25;
constexpr double kDotSize = 7, kDotGap = 8;

// rfind from position 0 tests the prefix alone. The match is case-sensitive, and whatever fails it
// is treated as a local path.
bool isRemote(const std::string& src) { return src.rfind("http://", 0) == 0 || src.rfind("https://", 0) == 0; }

// A fresh file in the runtime's temporary folder, keeping a short extension of the URL's.
std::string downloadPath(const std::string& url) {
  static std::atomic<uint64_t> counter{0};
  // The query and fragment are cut off first, so "a/photo.jpeg?x=1.5" yields ".jpeg".
  std::string path = url.substr(0, url.find_first_of("?#"));
  std::string ext = std::filesystem::path(path).extension().string();
  // The length includes the dot, which allows one to five letters or digits; anything else becomes
  // ".img".
  if (ext.size() < 2 || ext.size() > 6 ||
      !std::all_of(ext.begin() + 1, ext.end(), [](unsigned char c) { return std::isalnum(c); }))
    ext = ".img";
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(NSSandbox::tmp()) / "image_slider";
  std::filesystem::create_directories(folder, ec);
  // The counter separates downloads within this process, and the existence check skips files
  // already in the folder, such as those of an earlier run.
  for (;;) {
    auto file = folder / ("image_" + std::to_string(++counter) + ext);
    if (!std::filesystem::exists(file, ec)) return file.string();
  }
}

// Downloads one remote image into the temporary folder; the completion gets the file, or
// nothing when the answer is not a 2xx with a body. Keeps itself alive until it is done.
class RemoteImageFetch : public JLNetConnectionDelegate, public std::enable_shared_from_this<RemoteImageFetch> {
 public:
  using Completion = std::function<void(std::optional<std::string> file)>;

  static void start(const std::string& url, Completion completion) {
    auto fetch = std::make_shared<RemoteImageFetch>();
    fetch->url_ = url;
    fetch->completion_ = std::move(completion);
    // Nobody outside holds the fetch, so it holds itself from before the start until finish() lets
    // go.
    fetch->self_ = fetch;
    fetch->connection_ = std::make_shared<JLNetConnection>();
    fetch->connection_->setURL(url);
    fetch->connection_->setTimeoutInterval(30);
    fetch->connection_->setDelegate(fetch);
    fetch->connection_->start();
  }

  void netConnection(JLNetConnection&, const NSHTTPURLResponse& response) override { status_ = response.statusCode; }
  // The body may come in several pieces and is gathered in memory until the connection finishes.
  void netConnection(JLNetConnection&, const std::vector<uint8_t>& data) override {
    body_.insert(body_.end(), data.begin(), data.end());
  }
  void netConnectionFinished(JLNetConnection&) override {
    std::optional<std::string> file;
    // status_ stays 0 when no response arrived, which counts as a failure here.
    if (status_ >= 200 && status_ < 300 && !body_.empty()) {
      const std::string path = downloadPath(url_);
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(body_.data()), std::streamsize(body_.size()));
      if (out.good()) file = path;
    }
    finish(std::move(file));
  }
  void netConnection(JLNetConnection&, const NSError&) override { finish(std::nullopt); }

 private:
  void finish(std::optional<std::string> file) {
    // Moving the handle out breaks the self-reference while keeping the object alive through the
    // completion and the reset after it.
    auto keep = std::move(self_);  // dropped when this call returns
    if (completion_) completion_(std::move(file));
    completion_ = nullptr;
  }

  std::string url_;
  Completion completion_;
  int64_t status_ = 0;
  std::vector<uint8_t> body_;
  std::shared_ptr<JLNetConnection> connection_;
  std::shared_ptr<RemoteImageFetch> self_;
};
}  // namespace

ZPNativeImageSliderView::ZPNativeImageSliderView() {
  setBackgroundColor(sliderBgColor_);
  setClipsToBounds(true);
}

std::shared_ptr<ZPNativeImageSliderView> ZPNativeImageSliderView::initWithOptions(const json& options) {
  auto view = std::make_shared<ZPNativeImageSliderView>();
  // loop_ must be set before the images, since the number of pages built depends on it.
  view->loop_ = Helper::getBoolValueInDict(options, "loop", false);
  view->fullscreen_ = Helper::getBoolValueInDict(options, "fullscreen", false);
  view->indicator_ = Helper::getIntValueInDict(options, "indicator", kIndicatorDefault);
  view->setContentImages(Helper::member(options, "images"), Helper::getStringValueInDict(options, "baseURL", ""), false);
  // Comes last because setting the images puts the position back to 0, and an index can only be
  // clamped against a filled list.
  view->setCurrentIndex(Helper::getIntValueInDict(options, "current", 0));
  return view;
}

void ZPNativeImageSliderView::setContentImages(const json& images, const std::string& BaseURL, bool appendNode) {
  // Appending keeps the reader's place; a new list starts at the first picture.
  const int64_t keep = appendNode ? current_ : 0;
  if (!appendNode) items_.clear();
  if (images.is_array()) {
    for (const auto& record : images) {
      // A record is either the address itself or an object with "src". Others are skipped, so
      // later pictures move down an index.
      const auto& src = record.is_object() ? Helper::member(record, "src") : record;
      if (src.is_string()) items_.push_back({src.get<std::string>(), BaseURL, "", nullptr});
    }
  }
  // Loads under way for the old pages still land: items are only ever added at the end.
  if (!appendNode) ++generation_;
  buildPages();
  setCurrentIndex(keep);
  // Outside the view tree nothing is loaded yet; didMoveToSuperview catches up.
  if (superview()) loadAll();
}

void ZPNativeImageSliderView::setPathContext(const std::shared_ptr<JLPathContext>& app) {
  pathContext_ = app;
  // Local pictures whose path could not be resolved before still have an empty path, so they get
  // another try with the new context.
  if (superview()) loadAll();
}

void ZPNativeImageSliderView::setSliderBgColor(const UIColor& color) {
  sliderBgColor_ = color;
  setBackgroundColor(color);
}

void ZPNativeImageSliderView::setItemsCanZooming(bool value) {
  itemsCanZooming_ = value;
  for (auto& page : pages_) page.zoom->setMaximumZoomScale(value ? 3 : 1);
}

// ---- pages --------------------------------------------------------------------------------

size_t ZPNativeImageSliderView::pageCount() const {
  const size_t n = items_.size();
  // Looping puts a copy of the last picture in front and of the first behind: three items make
  // five pages showing items 2, 0, 1, 2, 0.
  return loop_ && n > 1 ? n + 2 : n;
}

size_t ZPNativeImageSliderView::itemForPage(size_t page) const {
  const size_t n = items_.size();
  if (n == 0) return 0;
  if (!(loop_ && n > 1)) return std::min(page, n - 1);
  // Shifts back by one and wraps: with three items page 0 gives (0 + 2) % 3 = 2 and page 4 gives 6
  // % 3 = 0. Adding the count before subtracting keeps the unsigned value from going below zero.
  return (page + n - 1) % n;
}

size_t ZPNativeImageSliderView::pageForItem(size_t item) const { return loop_ && items_.size() > 1 ? item + 1 : item; }

void ZPNativeImageSliderView::buildPages() {
  // The pager, gestures and indicators are made once; later calls replace just the pages and dots.
  if (!scroll_) {
    scroll_ = std::make_shared<UIScrollView>(bounds());
    scroll_->setPagingEnabled(true);
    scroll_->setBackgroundColor(std::nullopt);
    addSubview(scroll_);
    // The slider holds its recognizers, so a strong handle in their callbacks would keep it alive
    // for good.
    std::weak_ptr<ZPNativeImageSliderView> weak = weakAs<ZPNativeImageSliderView>();
    auto press = UIGestureRecognizer::initWithTarget<UILongPressGestureRecognizer>(nullptr, [weak](UIGestureRecognizer& r) {
      auto self = weak.lock();
      if (self && r.state() == UIGestureRecognizerState::Began) self->handleLongPress();
    });
    addGestureRecognizer(press);
    auto tap = UIGestureRecognizer::initWithTarget<UITapGestureRecognizer>(nullptr, [weak](UIGestureRecognizer&) {
      if (auto self = weak.lock()) self->handleTap();
    });
    addGestureRecognizer(tap);
    numberLabel_ = std::make_shared<UILabel>();
    numberLabel_->setTextColor(UIColor::whiteColor());
    numberLabel_->setTextAlignment(NSTextAlignmentCenter);
    numberLabel_->setFont(UIFont::systemFontOfSize(15));
    addSubview(numberLabel_);
    dots_ = std::make_shared<UIView>();
    dots_->setUserInteractionEnabled(false);
    addSubview(dots_);
  }
  // The pager and every page's zoom view share this delegate, so the callbacks must tell them
  // apart.
  auto delegate = std::dynamic_pointer_cast<UIScrollViewDelegate>(selfAs<ZPNativeImageSliderView>());
  scroll_->setDelegate(delegate);
  for (auto& page : pages_) page.zoom->removeFromSuperview();
  pages_.clear();
  for (size_t p = 0; p < pageCount(); ++p) {
    Page page{std::make_shared<UIScrollView>(), std::make_shared<UIImageView>()};
    page.zoom->setDelegate(delegate);
    page.zoom->setBounces(false);
    page.zoom->setScrollEnabled(false);  // the pager scrolls until the image is zoomed in
    page.zoom->setMinimumZoomScale(1);
    page.zoom->setMaximumZoomScale(itemsCanZooming_ ? 3 : 1);
    page.imageView->setContentMode(UIViewContentMode::ScaleAspectFit);
    page.zoom->addSubview(page.imageView);
    scroll_->addSubview(page.zoom);
    // Pictures loaded before a rebuild, as when appending, show at once without another load.
    if (auto image = items_[itemForPage(p)].image) page.imageView->setImage(image);
    pages_.push_back(std::move(page));
  }
  // Works on a copy, because removing a dot changes the list being walked.
  for (auto& dot : std::vector<std::shared_ptr<UIView>>(dots_->subviews())) dot->removeFromSuperview();
  for (size_t i = 0; i < items_.size(); ++i) {
    // Each dot starts 15 after the one before: 7 for the dot and 8 for the gap.
    auto dot = std::make_shared<UIView>(CGRectMake(double(i) * (kDotSize + kDotGap), 0, kDotSize, kDotSize));
    dot->layer()->setCornerRadius(kDotSize / 2);
    dots_->addSubview(dot);
  }
  setNeedsLayout();
}

void ZPNativeImageSliderView::layoutSubviews() {
  const CGRect b = bounds();
  const double w = b.size.width, h = b.size.height;
  scroll_->setFrame(b);
  scroll_->setContentSize(CGSizeMake(w * double(pageCount()), h));
  for (size_t p = 0; p < pages_.size(); ++p) {
    auto& page = pages_[p];
    page.zoom->setFrame(CGRectMake(w * double(p), 0, w, h));
    if (page.zoom->zoomScale() != 1) continue;  // a zoomed image keeps its place
    page.zoom->setContentSize(CGSizeMake(w, h));
    page.imageView->setFrame(CGRectMake(0, 0, w, h));
  }
  // The offset is in points, so a new width would leave the pager between pages. At width 320,
  // item 1 of a looping list sits on page 2, at x 640.
  scroll_->setContentOffset(CGPointMake(w * double(pageForItem(size_t(current_))), 0));
  const double bottom = fullscreen_ ? safeAreaInsets().bottom : 0;
  numberLabel_->setFrame(CGRectMake(0, h - bottom - 44, w, 24));
  // The last dot has no gap after it: three dots take 3 * 15 - 8 = 37. No items give -8, which is
  // raised to 0 below.
  const double dotsWidth = double(items_.size()) * (kDotSize + kDotGap) - kDotGap;
  dots_->setFrame(CGRectMake((w - dotsWidth) / 2, h - bottom - 30, std::max(0.0, dotsWidth), kDotSize));
  updateIndicator();
}

void ZPNativeImageSliderView::didMoveToSuperview() {
  if (superview()) loadAll();
}

// ---- images -------------------------------------------------------------------------------

void ZPNativeImageSliderView::loadAll() {
  // Local items have a path as soon as they are queued, so they are passed over; remote ones under
  // way have none yet and are stopped by their fetching flag in load.
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].path.empty() && !items_[i].image) load(i);
}

void ZPNativeImageSliderView::load(size_t index) {
  auto& item = items_[index];
  std::weak_ptr<ZPNativeImageSliderView> weak = weakAs<ZPNativeImageSliderView>();
  // Remembered so that an answer for a replaced list is dropped; its index may name a different
  // picture by then.
  const uint64_t generation = generation_;
  if (isRemote(item.url)) {
    if (item.fetching) return;
    item.fetching = true;
    // The answer comes on the connection's thread; decoding stays there, the view work hops
    // to the main queue.
    RemoteImageFetch::start(item.url, [weak, generation, index](std::optional<std::string> file) {
      auto image = file ? UIImage::imageWithContentsOfFile(*file) : nullptr;
      DispatchQueue::main()->async([weak, generation, index, file, image] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation || index >= self->items_.size()) return;
        auto& loaded = self->items_[index];
        // Cleared on failure too, so that the next loadAll can fetch the picture again.
        loaded.fetching = false;
        if (!file || !image) return;
        loaded.path = *file;
        loaded.image = image;
        self->showImage(index);
      });
    });
    return;
  }
  // Without an app just absolute paths are taken. Others leave the item's path empty, which keeps
  // it open for a later attempt.
  std::optional<std::string> path;
  // With an app, only pictures its pages may read.
  if (auto application = pathContext_.lock()) path = JLPathUtil::h5Path2ReadablePath(item.url, item.baseURL, *application);
  else if (!item.url.empty() && item.url.front() == '/') path = item.url;
  if (!path || path->empty()) return;
  // Set before decoding starts, so a second loadAll does not queue the same file again.
  item.path = *path;
  // Decoding runs off the main thread; the item is touched again only on the main queue, after the
  // list is checked to be the same.
  DispatchQueue::global()->async([weak, generation, index, file = *path] {
    auto image = UIImage::imageWithContentsOfFile(file);
    DispatchQueue::main()->async([weak, generation, index, image] {
      auto self = weak.lock();
      if (!self || self->generation_ != generation || index >= self->items_.size() || !image) return;
      self->items_[index].image = image;
      self->showImage(index);
    });
  });
}

void ZPNativeImageSliderView::showImage(size_t item) {
  // All pages are searched because a looping list can show one item twice, on its own page and on
  // the copy at an end.
  for (size_t p = 0; p < pages_.size(); ++p)
    if (itemForPage(p) == item) pages_[p].imageView->setImage(items_[item].image);
}

std::string ZPNativeImageSliderView::urlAtIndex(size_t index) const {
  return index < items_.size() ? items_[index].url : std::string();
}

std::string ZPNativeImageSliderView::pathAtIndex(size_t index) const {
  return index < items_.size() ? items_[index].path : std::string();
}

std::shared_ptr<UIImage> ZPNativeImageSliderView::imageAtIndex(size_t index) const {
  return index < items_.size() ? items_[index].image : nullptr;
}

// ---- position and indicator ---------------------------------------------------------------

void ZPNativeImageSliderView::setCurrentIndex(int64_t index, bool animated) {
  const int64_t n = int64_t(items_.size());
  // An empty list needs its own case, since clamp requires the upper limit not to be below the
  // lower one.
  current_ = n == 0 ? 0 : std::clamp<int64_t>(index, 0, n - 1);
  if (scroll_) {
    const double w = bounds().size.width;
    scroll_->setContentOffset(CGPointMake(w * double(pageForItem(size_t(current_))), 0), animated);
  }
  updateIndicator();
}

std::string ZPNativeImageSliderView::indicatorText() const {
  if (indicator_ != kIndicatorNumber || items_.empty()) return "";
  // People count from 1: index 1 of five pictures reads "2/5".
  return std::to_string(current_ + 1) + "/" + std::to_string(items_.size());
}

void ZPNativeImageSliderView::updateIndicator() {
  // The label and dots are first made in buildPages, so a position set earlier has nothing to
  // update.
  if (!numberLabel_) return;
  numberLabel_->setText(indicatorText());
  numberLabel_->setHidden(indicator_ != kIndicatorNumber);
  // A single picture needs no dots.
  dots_->setHidden(indicator_ != kIndicatorDefault || items_.size() < 2);
  const auto& dots = dots_->subviews();
  for (size_t i = 0; i < dots.size(); ++i)
    dots[i]->setBackgroundColor(int64_t(i) == current_ ? UIColor::whiteColor() : UIColor::grayColor());
}

std::optional<Done> ZPNativeImageSliderView::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
  // Panning inside a zoomed picture reports here too and must not change the current item.
  if (&scrollView != scroll_.get()) return done;
  const double w = bounds().size.width;
  // Guards the division below and the item lookup, neither of which has a meaning without a width
  // or items.
  if (w <= 0 || items_.empty()) return done;
  const size_t page = size_t(std::max(0.0, std::round(scrollView.contentOffset().x / w)));
  // With three looping items, page 4 is a copy of item 0, whose own page is 1. The offset
  // therefore jumps from four widths to one further down, and the same picture stays in view.
  current_ = int64_t(itemForPage(page));
  // Pages turned away from show their whole image again.
  for (size_t p = 0; p < pages_.size(); ++p) {
    if (p == page || pages_[p].zoom->zoomScale() == 1) continue;
    pages_[p].zoom->setZoomScale(1);
    pages_[p].zoom->setScrollEnabled(false);
    // Layout passes over zoomed pages, so one that is back at scale 1 needs a new pass to get its
    // full-size frames.
    setNeedsLayout();
  }
  // A copy at either end: back to the page it copies, unseen.
  if (pageForItem(size_t(current_)) != page) scroll_->setContentOffset(CGPointMake(w * double(pageForItem(size_t(current_))), 0));
  updateIndicator();
  return done;
}

std::optional<std::shared_ptr<UIView>> ZPNativeImageSliderView::viewForZoomingInScrollView(UIScrollView& scrollView) {
  for (auto& page : pages_)
    if (page.zoom.get() == &scrollView) return std::static_pointer_cast<UIView>(page.imageView);
  // The pager gets no view to zoom; only the pages' own scroll views do.
  return std::shared_ptr<UIView>();
}

std::optional<Done> ZPNativeImageSliderView::scrollViewDidEndZooming(UIScrollView& scrollView, UIView*, double scale) {
  // A zoomed image pans inside its page; at full size the pager turns pages again.
  scrollView.setScrollEnabled(scale > 1);
  return done;
}

// ---- touches ------------------------------------------------------------------------------

void ZPNativeImageSliderView::handleLongPress() {
  auto d = delegate_.lock();
  if (!d || items_.empty()) return;
  auto self = shared_from_this();  // the delegate may take the slider down
  // Copied, because the delegate may replace the list during the call and leave a reference
  // dangling.
  const Item item = items_[size_t(current_)];
  d->longPressForIndex(current_, item.url, item.path);
}

void ZPNativeImageSliderView::handleTap() {
  // Taps close the slider just in preview mode; otherwise they do nothing here.
  if (isPreviewImage_) exitBroswerMode();
}

void ZPNativeImageSliderView::exitBroswerMode() {
  // A second tap during the fade must not start another animation and removal.
  if (exiting_) return;
  exiting_ = true;
  // The strong handle in both blocks keeps the slider alive until the fade is over and it has left
  // its superview.
  auto self = selfAs<ZPNativeImageSliderView>();
  UIView::animateWithDuration(kExitDuration, [self] { self->setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}
