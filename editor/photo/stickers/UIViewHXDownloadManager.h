#pragma once
// The download helpers of a view (a sticker cell, say): a view owns at most one request of
// the shared download manager at a time, and hears only answers for the URL of its current
// request. The request stays with the view for as long as the view lives. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"

struct HXDownloadInfo;
class UIView;

using HXViewDownloadProgress = std::function<void(float progress, const NSURL& url)>;
using HXViewDownloadCompleted =
    std::function<void(std::optional<std::vector<uint8_t>> data, std::optional<NSError> error, const NSURL& url)>;

// Withdraws the view's current request, then requests `url` for it. The progress is the
// fraction written; the completion detaches the request from the view before it runs.
void hx_downloadImageWithURL(UIView& view, const NSURL& url, HXViewDownloadProgress progress,
                             HXViewDownloadCompleted completed);
// Withdraws the view's request from the manager and detaches it.
void hx_downloadCancel(UIView& view);
// The manager's cached copy of the URL's file.
std::optional<std::vector<uint8_t>> dataFromCacheWithURL(const UIView& view, const NSURL& url);
// "HXDownloadViewInfoKey": the view's current request, retained.
std::shared_ptr<HXDownloadInfo> hx_downloadInfo(const UIView& view);
void setHx_downloadInfo(const UIView& view, std::shared_ptr<HXDownloadInfo> info);
