#pragma once
// One sticker of a sticker page: what it is made from, its kind (from that), how far it has
// loaded, and the operations that read its bytes or picture once it is ready. Its cache form
// never records a running download. Main thread only; completions run on the main queue
// (asset answers where the photo library delivers them).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "editor/photo/stickers/HXStickerSource.h"
#include "platform/runtime/NSObject.h"

class UIImage;

enum class YRStickerContentType : int64_t { Other = 0, URL = 1, FileURL = 2, Asset = 3 };

inline constexpr int64_t YRStickerContentStateNone = 0;
inline constexpr int64_t YRStickerContentStateDownloading = 1;
inline constexpr int64_t YRStickerContentStateReady = 2;
inline constexpr int64_t YRStickerContentStateFailed = 3;

// The cache form: "YRStickerContent_content" (absent for no content) and
// "YRStickerContent_state". It holds the live URL and asset; memory only.
struct YRStickerContentCacheForm {
  std::optional<HXStickerSource> YRStickerContent_content;
  int64_t YRStickerContent_state = YRStickerContentStateNone;
};

class YRStickerContent : public NSObject {
 public:
  using DataCompletion = std::function<void(std::optional<std::vector<uint8_t>> data)>;
  using ImageCompletion = std::function<void(std::shared_ptr<UIImage> image, bool degraded)>;
  using ImageAndDataCompletion = std::function<void(const std::vector<uint8_t>& data, std::shared_ptr<UIImage> image)>;

  static std::shared_ptr<YRStickerContent> stickerContentWithContent(HXStickerSource content) {
    return std::make_shared<YRStickerContent>(std::move(content));
  }
  static std::shared_ptr<YRStickerContent> initWithDictionary(const YRStickerContentCacheForm& form);
  explicit YRStickerContent(HXStickerSource content) : content_(std::move(content)) {}

  float progress() const { return progress_; }
  void setProgress(float progress) { progress_ = progress; }
  const HXStickerSource& content() const { return content_; }
  void setContent(HXStickerSource content) { content_ = std::move(content); }
  int64_t state() const { return state_; }
  void setState(int64_t state) { state_ = state; }
  YRStickerContentType type() const;

  // The cache form; a download under way is first set back to state 0 on this object.
  YRStickerContentCacheForm dictionary();

  // The bytes when ready (a remote sticker's cached copy, a file, an asset's data), else nil.
  void yr_getData(DataCompletion completion);
  // The picture when ready: a file or cached download decoded at the screen's longer side,
  // or the asset's picture at the screen's width (maybe degraded first); else nil.
  void yr_getImage(ImageCompletion completion);
  // Both, once each has arrived: the final picture (degraded ones are dropped) and the bytes.
  void yr_getImageAndData(ImageAndDataCompletion completion);

 private:
  float progress_ = 0;
  HXStickerSource content_;
  int64_t state_ = YRStickerContentStateNone;
};
