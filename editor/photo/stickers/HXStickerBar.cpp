/*
 * Turns a bar's resources into tabs of stickers and shows them, or rebuilds the display straight
 * from a cache. customInit chooses the path: cache first, then the photo-library prompt if it is
 * needed, otherwise listing at once. Listing runs on the concurrent queue, where appendSource
 * turns each source into zero or more stickers, and the result hops to the main queue before the
 * bar stores it and builds the display. Callbacks that outlive a call hold the bar weakly, so a
 * bar closed meanwhile is simply skipped.
 */
#include "editor/photo/stickers/HXStickerBar.h"

#include <algorithm>
#include <filesystem>

#include "editor/photo/common/NSBundleHXMediaEditing.h"
#include "editor/photo/stickers/HXStickerBarDelegate.h"
#include "editor/photo/stickers/HXStickerContent.h"
#include "platform/core/bundle/JLPathUtil.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PHCollection.h"
#include "platform/media/PHPhotoLibrary.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIVisualEffectView.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kDefaultSticker = "HXStickerContentDefaultSticker";
constexpr const char* kAllAlbum = "HXStickerContentAllAlbum";
// A prefix, not a whole word: the album's title follows directly, so
// "HXStickerContentCustomAlbumTrips" asks for "Trips".
constexpr const char* kCustomAlbum = "HXStickerContentCustomAlbum";

// Searching backwards from position 0 tests the start alone, without scanning the rest of the
// text.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Shared by hasAlbumData and setupStickerData, so a resource that gets no tab cannot cause an
// access prompt either. A null resource counts as untitled.
bool titled(const std::shared_ptr<HXStickerContent>& resource) {
  return resource && resource->title() && !resource->title()->empty();
}

// Names in the order people expect: letters without case, and a run of digits by its value
// ("2.png" before "10.png"). Names equal that way keep their byte order.
bool numericLess(const std::string& a, const std::string& b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      // Both digit runs are taken whole, so they are compared as numbers and not digit by digit.
      size_t ie = i, je = j;
      while (ie < a.size() && digit(a[ie])) ++ie;
      while (je < b.size() && digit(b[je])) ++je;
      // Leading zeros do not count, but the last digit is kept, so "000" is compared as "0" and
      // not as an empty run.
      size_t is = i, js = j;
      while (is + 1 < ie && a[is] == '0') ++is;
      while (js + 1 < je && b[js] == '0') ++js;
      const std::string_view x(a.data() + is, ie - is), y(b.data() + js, je - js);
      // Without leading zeros the longer run is the larger number, so "2" precedes "10". Runs of
      // equal length compare correctly as text. Nothing is converted to an integer, so a very long
      // run cannot overflow.
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
      i = ie, j = je;
      continue;
    }
    const char x = lower(a[i]), y = lower(b[j]);
    // Compared as unsigned, so bytes above 127, as in UTF-8 names, sort after ASCII even where
    // char is signed.
    if (x != y) return (unsigned char)x < (unsigned char)y;
    ++i, ++j;
  }
  // One name ran out first: the shorter one leads, as "a" before "ab".
  if ((i < a.size()) != (j < b.size())) return j < b.size();
  // Names such as "a01" and "a1" are equal up to here. Byte order decides, "a01" first, which
  // gives the sort one definite result for differing names.
  return a < b;
}

NSURL fileURL(const fs::path& path) {
  // The path is percent-encoded because a raw space or percent sign is not valid in a URL. Text
  // that still does not parse gives an empty NSURL.
  auto url = NSURL::URLWithString("file://" + NSStringEncoding::stringByAddingPercentEncoding(path.string(), "/@"));
  return url ? *url : NSURL{};
}

// Whether the entry, links resolved, lies below the (resolved) folder: a link must not lead
// out of the folder the app named.
bool staysInside(const fs::path& entry, const std::string& realFolder) {
  // An entry that cannot be resolved is rejected. A link back to the folder itself is rejected
  // too, since the entry has to lie below it.
  const auto real = JLPathUtil::resolvingSymlinksInPath(entry.string());
  return real && *real != realFolder && JLPathUtil::isPath(*real, realFolder);
}

// The folder's visible entries as file URLs in name order; `keep` tests each name.
std::vector<HXStickerSource> listFolder(const fs::path& folder, const std::function<bool(const std::string&)>& keep) {
  auto names = NSFileManager::defaultManager().contentsOfDirectoryAtPath(folder.string());
  // The folder is resolved as well: if it is reached through a link, its resolved entries would
  // otherwise not appear to lie under it.
  const auto realFolder = JLPathUtil::resolvingSymlinksInPath(folder.string());
  if (!names || !realFolder) return {};
  std::vector<std::string> kept;
  // The name tests come before staysInside, so hidden or unwanted entries need no link lookup. An
  // empty `keep` accepts any visible name.
  for (const auto& name : names.value())
    if (!name.empty() && name[0] != '.' && (!keep || keep(name)) && staysInside(folder / name, *realFolder))
      kept.push_back(name);
  std::sort(kept.begin(), kept.end(), numericLess);
  std::vector<HXStickerSource> out;
  out.reserve(kept.size());
  for (const auto& name : kept) out.emplace_back(fileURL(folder / name));
  return out;
}

// Goes by the extension alone and does not open the file: "A.PNG" passes, "c.txt" does not.
bool isPicture(const std::string& name) {
  auto ext = fs::path(name).extension().string();
  // The unsigned char parameter is needed because std::tolower is undefined for negative values
  // other than EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif";
}

// The predicate keeps videos out of album pages, and the descending sort on the creation date puts
// the newest picture first.
PHFetchOptions imagesNewestFirst() {
  PHFetchOptions options;
  options.predicate = NSPredicate::predicateWithFormat("mediaType == %ld", int64_t(PHAssetMediaType::Image));
  options.sortDescriptors = {NSSortDescriptor::sortDescriptorWithKey("creationDate", false)};
  return options;
}

void appendAssets(const PHAssetCollection& collection, std::vector<HXStickerSource>& list) {
  const auto assets = PHAsset::fetchAssetsInAssetCollection(collection, imagesNewestFirst());
  for (const auto& asset : *assets) list.emplace_back(asset);
}

void appendAlbumNamed(const std::string& name, std::vector<HXStickerSource>& list) {
  using T = PHAssetCollectionType;
  // The specific kinds are asked first and the two catch-all fetches last. The first title that
  // matches ends the search, so albums sharing a name are not merged and one returned by several
  // fetches is added once.
  const std::pair<T, int64_t> fetches[] = {{T::SmartAlbum, PHAssetCollectionSubtypeSmartAlbumUserLibrary},
                                           {T::Album, PHAssetCollectionSubtypeAlbumMyPhotoStream},
                                           {T::Album, PHAssetCollectionSubtypeAlbumSyncedAlbum},
                                           {T::Album, PHAssetCollectionSubtypeAlbumCloudShared},
                                           {T::SmartAlbum, PHAssetCollectionSubtypeAny},
                                           {T::Album, PHAssetCollectionSubtypeAny}};
  for (const auto& [type, subtype] : fetches) {
    const auto collections = PHAssetCollection::fetchAssetCollectionsWithType(type, subtype);
    for (const auto& collection : *collections)
      if (collection->localizedTitle() == name) return appendAssets(*collection, list);
  }
}

// The text after "scheme:", as a path.
std::string resourceSpecifierPath(const NSURL& url) {
  const auto colon = url.absoluteString.find(':');
  const std::string specifier = colon == std::string::npos ? std::string() : url.absoluteString.substr(colon + 1);
  // Text whose percent escapes cannot be decoded is used as it stands.
  return NSStringEncoding::stringByRemovingPercentEncoding(specifier).value_or(specifier);
}

void appendFileURL(const NSURL& url, std::vector<HXStickerSource>& list) {
  const std::string path = resourceSpecifierPath(url);
  bool folder = false;
  if (path.empty() || !NSFileManager::defaultManager().fileExistsAtPath(path, &folder)) return;
  // A file named directly is taken as given, without the picture test that applies to a folder's
  // entries.
  if (!folder) {
    list.emplace_back(url);
    return;
  }
  // Normalizing folds the extra slashes left by the URL form, "///a/b" into "/a/b", before names
  // are appended.
  auto found = listFolder(fs::path(path).lexically_normal(), isPicture);
  list.insert(list.end(), found.begin(), found.end());
}

// Adds what one source yields to the end of the list, so stickers keep the order of their sources.
// An unknown string, a missing folder or an empty library adds nothing.
void appendSource(const HXStickerSource& source, std::vector<HXStickerSource>& list) {
  if (const auto* text = std::get_if<std::string>(&source)) {
    if (startsWith(*text, kCustomAlbum)) {
      appendAlbumNamed(text->substr(std::char_traits<char>::length(kCustomAlbum)), list);
    } else if (*text == kDefaultSticker) {
      if (auto stickers = HXME_stickersPath()) {
        // No name test here: any visible entry of the bundle's sticker folder counts.
        auto found = listFolder(*stickers, nullptr);
        list.insert(list.end(), found.begin(), found.end());
      }
    } else if (*text == kAllAlbum) {
      auto all = PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionType::SmartAlbum,
                                                                  PHAssetCollectionSubtypeSmartAlbumUserLibrary);
      if (auto library = all->firstObject()) appendAssets(*library, list);
    }
  } else if (const auto* url = std::get_if<NSURL>(&source)) {
    // A prefix test, so a scheme such as "files" is handled as a local path too; other URLs become
    // one sticker each.
    if (startsWith(url->scheme, "file")) appendFileURL(*url, list);
    else list.emplace_back(*url);
  } else if (const auto* asset = std::get_if<std::shared_ptr<PHAsset>>(&source)) {
    // Null assets and videos are dropped, the same restriction that the album fetches apply.
    if (*asset && (*asset)->mediaType() == PHAssetMediaType::Image) list.emplace_back(*asset);
  }
}
}  // namespace

std::shared_ptr<HXStickerBar> HXStickerBar::initWithFrame(const CGRect& frame, Resources resources) {
  // The bar is owned by a shared_ptr before customInit runs, because customInit takes weak
  // references to it through selfAs. The fields it reads are filled in first for the same reason
  // of order.
  auto bar = std::make_shared<HXStickerBar>(frame);
  bar->myHeight_ = frame.size.height;
  bar->resources_ = std::move(resources);
  bar->customInit();
  return bar;
}

std::shared_ptr<HXStickerBar> HXStickerBar::initWithFrame(const CGRect& frame, const YRStickerDisplayCache& cacheResources) {
  auto bar = std::make_shared<HXStickerBar>(frame);
  bar->myHeight_ = frame.size.height;
  bar->cache_ = cacheResources;
  bar->customInit();
  return bar;
}

std::shared_ptr<HXStickerBar> HXStickerBar::initWithFrame(const CGRect& frame) { return initWithFrame(frame, Resources{}); }

std::optional<YRStickerDisplayCache> HXStickerBar::cacheResources() const {
  // Without a display, either still loading or already gone, there is no state to hand over.
  auto display = stickerDisplayView();
  return display ? std::optional(display->cacheData()) : std::nullopt;
}

void HXStickerBar::customInit() {
  concurrentQueue_ = std::make_shared<DispatchQueue>(DispatchQueue::Kind::Global, "com.HXStickerBar.concurrentQueue");
  setBackgroundColor(UIColor::clearColor());
  auto blur = UIVisualEffectView::initWithEffect(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::Light));
  // The blur is added first, the button next and the display last, so the display gets the touches
  // on stickers and the button lies behind it for the gaps.
  blur->setFrame(bounds());
  addSubview(blur);
  setUserInteractionEnabled(true);
  // Takes the touches that fall between the stickers, so they do not reach the picture.
  auto button = UIButton::buttonWithType(UIButtonType::Custom);
  button->setFrame(bounds());
  addSubview(button);
  // The cache already holds the listed stickers, so neither the resources nor the library
  // permission is looked at.
  if (cache_) {
    setupStickerDisplayView();
    return;
  }
  if (!allStickerTitles_.empty() || !allStickers_.empty()) return;
  // The prompt appears only while access is undecided and a titled tab needs the library. After an
  // earlier refusal listing still goes ahead, and the album pages come out empty.
  if (PHPhotoLibrary::authorizationStatus() == PHAuthorizationStatus::NotDetermined && hasAlbumData()) {
    std::weak_ptr<HXStickerBar> weak = selfAs<HXStickerBar>();
    PHPhotoLibrary::requestAuthorization([weak](PHAuthorizationStatus status) {
      // Refused in the prompt: no display is built, not even for tabs that need no library.
      if (status != PHAuthorizationStatus::Authorized) return;
      // The answer comes on the library's queue; the bar is only touched on the main one.
      DispatchQueue::main()->async([weak] {
        if (auto bar = weak.lock()) bar->setupStickerDataAuthorization();
      });
    });
    return;
  }
  setupStickerDataAuthorization();
}

bool HXStickerBar::hasAlbumData() const {
  for (const auto& resource : resources_) {
    if (!titled(resource)) continue;
    for (const auto& source : resource->contents()) {
      if (const auto* text = std::get_if<std::string>(&source)) {
        if (*text == kAllAlbum || startsWith(*text, kCustomAlbum)) return true;
      } else if (const auto* asset = std::get_if<std::shared_ptr<PHAsset>>(&source); asset && *asset) {
        // A directly given asset needs library access as well, so it counts whatever its media
        // type.
        return true;
      }
    }
  }
  return false;
}

void HXStickerBar::setupStickerDataAuthorization() {
  std::weak_ptr<HXStickerBar> weak = selfAs<HXStickerBar>();
  // Weak, because listing may end after the bar has been closed. The titles and stickers are
  // stored before the display is built, as it reads them from the bar.
  setupStickerData([weak](const std::vector<std::string>& titles, const Stickers& stickers) {
    auto bar = weak.lock();
    if (!bar) return;
    bar->allStickerTitles_ = titles;
    bar->allStickers_ = stickers;
    bar->setupStickerDisplayView();
  });
}

void HXStickerBar::setupStickerData(Completion completion) {
  // The resources are immutable records; the job reads its own copy of the list.
  concurrentQueue_->async([resources = resources_, completion = std::move(completion)] {
    std::vector<std::string> titles;
    Stickers stickers;
    titles.reserve(2);
    stickers.reserve(2);
    for (const auto& resource : resources) {
      if (!titled(resource)) continue;
      titles.push_back(*resource->title());
      std::vector<HXStickerSource> list;
      for (const auto& source : resource->contents()) appendSource(source, list);
      // Added even when empty, so stickers[i] stays the page of titles[i] and a tab without
      // stickers keeps its place.
      stickers.push_back(std::move(list));
    }
    // The finished lists are moved over to the main queue, so the two threads do not share them.
    DispatchQueue::main()->async([completion, titles = std::move(titles), stickers = std::move(stickers)] {
      if (completion) completion(titles, stickers);
    });
  });
}

void HXStickerBar::setupStickerDisplayView() {
  const CGRect b = bounds();
  auto display = YRStickerDisplayView::initWithFrame(CGRectMake(0, 0, b.size.width, b.size.height));
  display->setBackgroundColor(UIColor::clearColor());
  display->setItemSize(CGSizeMake(80, 80));
  display->setItemMargin(10);
  display->setNormalTitleColor(UIColor::whiteColor());
  display->setSelectTitleColor(UIColor{52 / 255.0, 230 / 255.0, 92 / 255.0, 1});
  display->setNormalImage(HXME_imageNamed("StickerDisplayPlaceholder.png"));
  display->setFailureImage(HXME_imageNamed("StickerDisplayFail.png"));
  // The bar owns the display as a subview; a strong reference in the display's block would close a
  // cycle and neither would be released.
  std::weak_ptr<HXStickerBar> weak = selfAs<HXStickerBar>();
  display->setDidSelectBlock([weak](const std::vector<uint8_t>&, const std::shared_ptr<UIImage>& image) {
    auto bar = weak.lock();
    if (!bar) return;
    if (auto d = bar->delegate()) d->hx_stickerBar(*bar, image);
  });
  if (cache_) display->setCacheData(*cache_);
  else display->setTitles(allStickerTitles_, allStickers_);
  // The superview becomes the owner here. The member set next is weak and would expire at the end
  // of this method without it.
  addSubview(display);
  stickerDisplayView_ = display;
}

void HXStickerBar::layoutSubviews() {
  UIView::layoutSubviews();
  auto display = stickerDisplayView();
  if (!display) return;
  CGRect f = display->frame();
  // Ends the display above the bottom safe area: a bar of 404 points with a 34 point inset leaves
  // 370. Before loading has finished there is no display and nothing to adjust.
  f.size.height = bounds().size.height - safeAreaInsets().bottom;
  display->setFrame(f);
}
