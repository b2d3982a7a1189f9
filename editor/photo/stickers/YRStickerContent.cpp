/*
 * Answers requests for a sticker's bytes or picture by the kind of its source, worked out afresh
 * on each call, and its load state. Ready URL and file sources are read, and for pictures decoded,
 * on the shared concurrent queue and delivered on the main queue; ready assets go to the photo
 * library. A single request that fits neither case is answered with nothing before the call
 * returns. The combined request joins the two single ones through a small shared record.
 */
#include "editor/photo/stickers/YRStickerContent.h"

#include <algorithm>

#include "editor/photo/common/NSDataCompressDecodedImage.h"
#include "editor/photo/stickers/HXDownloadManager.h"
#include "editor/photo/stickers/YRConfigTool.h"
#include "editor/photo/stickers/YRPHAssetManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSStringEncoding.h"
#include "platform/media/PHAsset.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIScreen.h"

namespace {
constexpr uint64_t kDecodeMode = 1;

// The bytes of a ready URL sticker: the download cache's copy, or the file.
std::optional<std::vector<uint8_t>> readURL(const NSURL& url, YRStickerContentType type) {
  if (type == YRStickerContentType::URL) return HXDownloadManager::shareHXDownloadManager()->dataFromSandboxWithURL(url);
  // A URL path may carry escapes, such as %20 for a space, that a file name on disk does not. If
  // decoding fails, the path is used as it stands.
  return readFileBytes(NSStringEncoding::stringByRemovingPercentEncoding(url.path).value_or(url.path));
}
}  // namespace

// The state is taken over as recorded. Progress is not part of the form, so it starts again at 0.
std::shared_ptr<YRStickerContent> YRStickerContent::initWithDictionary(const YRStickerContentCacheForm& form) {
  auto content = stickerContentWithContent(form.YRStickerContent_content.value_or(HXStickerSource{}));
  content->state_ = form.YRStickerContent_state;
  return content;
}

YRStickerContentType YRStickerContent::type() const {
  if (const auto* url = std::get_if<NSURL>(&content_))
    return url->scheme == "file" ? YRStickerContentType::FileURL : YRStickerContentType::URL;
  // A null asset pointer counts as Other, so code that has seen Asset can pass the pointer on
  // without testing it.
  if (const auto* asset = std::get_if<std::shared_ptr<PHAsset>>(&content_); asset && *asset) return YRStickerContentType::Asset;
  return YRStickerContentType::Other;
}

YRStickerContentCacheForm YRStickerContent::dictionary() {
  // Nothing would be downloading behind a restored form, so state 1 becomes 0. This changes the
  // live sticker as well as the form.
  if (state_ == YRStickerContentStateDownloading) state_ = YRStickerContentStateNone;
  YRStickerContentCacheForm form;
  if (!std::holds_alternative<std::monostate>(content_)) form.YRStickerContent_content = content_;
  form.YRStickerContent_state = state_;
  return form;
}

void YRStickerContent::yr_getData(DataCompletion completion) {
  if (!completion) return;
  const auto kind = type();
  if (state_ == YRStickerContentStateReady && (kind == YRStickerContentType::URL || kind == YRStickerContentType::FileURL)) {
    const NSURL url = std::get<NSURL>(content_);
    // The job works on copies of the URL and the kind, so it neither needs this sticker to stay
    // alive nor notices a later setContent.
    YRConfigTool::shareInstance()->concurrentQueue()->async([url, kind, completion] {
      auto data = readURL(url, kind);
      DispatchQueue::main()->async([completion, data = std::move(data)] { completion(data); });
    });
    return;
  }
  if (state_ == YRStickerContentStateReady && kind == YRStickerContentType::Asset) {
    YRPHAssetManager::yr_GetPhotoDataWithAsset(
        std::get<std::shared_ptr<PHAsset>>(content_),
        [completion](std::optional<std::vector<uint8_t>> data, const std::optional<PHImageResultInfo>&, bool) {
          completion(std::move(data));
        },
        nullptr);
    return;
  }
  // This answer arrives during the call itself, unlike the queued ones, so a caller must have its
  // own state ready before asking.
  completion(std::nullopt);
}

void YRStickerContent::yr_getImage(ImageCompletion completion) {
  if (!completion) return;
  const auto kind = type();
  const CGSize screen = UIScreen::mainScreen().bounds().size;
  if (state_ == YRStickerContentStateReady && (kind == YRStickerContentType::URL || kind == YRStickerContentType::FileURL)) {
    const NSURL url = std::get<NSURL>(content_);
    // The decode box is square on the longer side, 844 x 844 for a 390 x 844 screen, so it is the
    // same in portrait and landscape.
    const double side = std::max(screen.width, screen.height);
    YRConfigTool::shareInstance()->concurrentQueue()->async([url, kind, side, completion] {
      auto data = readURL(url, kind);
      // Missing bytes skip the decoder and give a null picture.
      auto image = data ? dataDecodedImageWithSize(*data, CGSizeMake(side, side), kDecodeMode) : nullptr;
      DispatchQueue::main()->async([completion, image] { completion(image, false); });
    });
    return;
  }
  if (state_ == YRStickerContentStateReady && kind == YRStickerContentType::Asset) {
    YRPHAssetManager::yr_GetPhotoWithAsset(
        std::get<std::shared_ptr<PHAsset>>(content_), screen.width,
        [completion](std::shared_ptr<UIImage> image, const std::optional<PHImageResultInfo>&, bool degraded) {
          completion(std::move(image), degraded);
        },
        nullptr);
    return;
  }
  completion(nullptr, false);
}

void YRStickerContent::yr_getImageAndData(ImageAndDataCompletion completion) {
  if (!completion) return;
  // Both answers arrive on the main queue; whichever comes second completes.
  struct Pair {
    std::shared_ptr<UIImage> image;
    std::optional<std::vector<uint8_t>> data;
    bool haveImage = false, haveData = false;
  };
  // Both callbacks hold this record, so it outlives the present call for as long as either may
  // still answer.
  auto pair = std::make_shared<Pair>();
  auto finishIfBoth = [pair, completion] {
    // An empty picture or empty data means the completion does not run, so callers cannot count on
    // hearing back.
    if (pair->haveImage && pair->haveData && pair->image && pair->data) completion(*pair->data, pair->image);
  };
  yr_getImage([pair, finishIfBoth](std::shared_ptr<UIImage> image, bool degraded) {
    // Dropping a degraded picture leaves haveImage false, so the pair goes on waiting for the
    // final one.
    if (degraded) return;
    pair->image = std::move(image);
    pair->haveImage = true;
    finishIfBoth();
  });
  yr_getData([pair, finishIfBoth](std::optional<std::vector<uint8_t>> data) {
    pair->data = std::move(data);
    pair->haveData = true;
    finishIfBoth();
  });
}
