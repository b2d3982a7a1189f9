/*
 * Downloads pictures on a global queue for two kinds of caller. loadImage reports to a delegate
 * and can save the bytes first; installAsCoreLoader offers the same download to QLRCoreImageLoader
 * through a completion. Both go through download, so they share its size and time limits.
 */
#include "plugins/core/file/H5CoreImageLoader.h"

#include <vector>

#include "platform/core/net/HTTPBodyFetch.h"
#include "platform/core/net/QLRCoreImageLoader.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/ResourceLimits.h"
#include "plugins/core/file/H5CoreImageLoaderDelegate.h"
#include "plugins/core/file/ImageInfo.h"

namespace {
constexpr size_t kMaxBytes = 64u << 20;

// The bytes at `url`, or the reason there are none.
std::optional<std::vector<uint8_t>> download(const std::string& url, std::string& error) {
  // A page names the address: a source that drips for ever still ends.
  auto fetched = HTTPBodyFetch::fetch(url, kMaxBytes, ResourceLimits::current().mediaSourceSeconds);
  // The comma expression stores the reason and then yields nullopt, so both happen in one return.
  if (!fetched.ok()) return error = fetched.error, std::nullopt;
  return std::move(fetched.body);
}
}  // namespace

H5CoreImageLoader& H5CoreImageLoader::shared() {
  static H5CoreImageLoader loader;
  return loader;
}

void H5CoreImageLoader::loadImage(const std::string& url, const std::optional<std::string>& savePath,
                                  std::weak_ptr<H5CoreImageLoaderDelegate> delegate, const nlohmann::json& withUserInfo) {
  // Everything is captured by value because the call returns before the block runs.
  DispatchQueue::global()->async([url, savePath, delegate, userInfo = withUserInfo] {
    std::string error;
    auto data = download(url, error);
    // Saving comes before the delegate is looked up, so the file is written even if nobody is left
    // to tell. A failed save drops the bytes, which turns it into the same error path as a failed
    // download.
    if (data && savePath && !writeFileAtomically(*savePath, data->data(), data->size())) {
      error = "cannot save to " + *savePath;
      data.reset();
    }
    // The locked pointer keeps the delegate alive through the one callback it gets.
    auto listener = delegate.lock();
    if (!listener) return;
    if (!data) return listener->imageloadError(error, userInfo);
    listener->imageLoaded(*data, savePath.value_or(""), ImageInfo::imageFormatOf(*data), userInfo);
  });
}

void H5CoreImageLoader::installAsCoreLoader() {
  QLRCoreImageLoader::setLoader([](const std::string& url, QLRCoreImageLoader::Completion completion) {
    DispatchQueue::global()->async([url, completion = std::move(completion)] {
      std::string error;
      auto data = download(url, error);
      // The completion runs on the global queue, with either the bytes or an empty optional and
      // the reason.
      completion(std::move(data), error);
    });
  });
}
