#pragma once
// One request of the download manager: the URL, its two handlers and which attempt it is
// on. Main thread only (the manager's and the views' thread); shared by the manager's list
// for the URL and the view that made it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"

class HXURLSessionOperation;

struct HXDownloadInfo {
  // Bytes written so far, bytes expected (-1 when unknown), the URL.
  using Progress = std::function<void(int64_t totalBytesWritten, int64_t totalBytesExpectedToWrite, const NSURL& url)>;
  using Complete = std::function<void(std::optional<std::vector<uint8_t>> data, std::optional<NSError> error,
                                      const NSURL& url)>;

  static std::shared_ptr<HXDownloadInfo> hx_downloadInfoWithURL(const NSURL& url) {
    auto info = std::make_shared<HXDownloadInfo>();
    info->downloadURL = url;
    return info;
  }
  // A later attempt than the first.
  bool reDownload() const { return downloadTimes > 1; }

  int64_t downloadTimes = 1;  // the current attempt
  NSURL downloadURL;
  Progress progress;
  Complete complete;
  // Set only on the request that started the download.
  std::weak_ptr<HXURLSessionOperation> operation;
};
