/*
 * Ties a download request to a view through a table keyed by the view, and routes the manager's
 * answers back to it. Starting a request replaces the former one, and each answer is checked
 * against the view's present URL before a handler hears it, so late answers for a reused cell are
 * dropped.
 */
#include "editor/photo/stickers/UIViewHXDownloadManager.h"

#include "editor/photo/stickers/HXDownloadInfo.h"
#include "editor/photo/stickers/HXDownloadManager.h"
#include "platform/foundation/NSMapTable.h"
#include "platform/ui/UIView.h"

namespace {
NSMapTable<UIView, HXDownloadInfo>& requests() {
  static NSMapTable<UIView, HXDownloadInfo> table;
  return table;
}

// Null while the view is being made or going away: such a view keeps no request.
std::shared_ptr<UIView> owned(const UIView& view) {
  return std::static_pointer_cast<UIView>(const_cast<UIView&>(view).weak_from_this().lock());
}

// Whether `url` is the URL of the view's current request.
bool isCurrent(const std::weak_ptr<UIView>& weak, const NSURL& url) {
  auto view = weak.lock();
  auto info = view ? hx_downloadInfo(*view) : nullptr;
  // The URL text is compared, not the request object, so an answer for an earlier request of the
  // same URL also counts as current.
  return info && info->downloadURL.absoluteString == url.absoluteString;
}
}  // namespace

std::shared_ptr<HXDownloadInfo> hx_downloadInfo(const UIView& view) {
  auto key = owned(view);
  return key ? requests().objectForKey(key) : nullptr;
}

void setHx_downloadInfo(const UIView& view, std::shared_ptr<HXDownloadInfo> info) {
  if (auto key = owned(view)) requests().setObject(std::move(info), key);
}

void hx_downloadImageWithURL(UIView& view, const NSURL& url, HXViewDownloadProgress progress,
                             HXViewDownloadCompleted completed) {
  // This must precede the new assignment, because cancelling finds the old request through the
  // view.
  hx_downloadCancel(view);
  auto info = HXDownloadInfo::hx_downloadInfoWithURL(url);
  // Attached before the manager is asked, so even an answer that comes at once passes isCurrent.
  setHx_downloadInfo(view, info);
  // The manager's closures hold the view weakly and so don't prolong its life.
  std::weak_ptr<UIView> weak = owned(view);
  HXDownloadManager::shareHXDownloadManager()->hx_downloadInfo(
      info,
      [weak, progress](int64_t written, int64_t expected, const NSURL& reported) {
        // With 100 of 400 bytes written this reports 0.25.
        if (progress && isCurrent(weak, reported)) progress(float(written) / float(expected), reported);
      },
      [weak, completed](std::optional<std::vector<uint8_t>> data, std::optional<NSError> error, const NSURL& reported) {
        if (!completed || !isCurrent(weak, reported)) return;
        // Detached first, so a handler that starts another download for this view doesn't have its
        // new request wiped afterwards.
        if (auto view = weak.lock()) setHx_downloadInfo(*view, nullptr);
        completed(std::move(data), std::move(error), reported);
      });
}

void hx_downloadCancel(UIView& view) {
  auto info = hx_downloadInfo(view);
  if (!info) return;
  HXDownloadManager::shareHXDownloadManager()->hx_downloadCancelInfo(info);
  setHx_downloadInfo(view, nullptr);
}

std::optional<std::vector<uint8_t>> dataFromCacheWithURL(const UIView&, const NSURL& url) {
  return HXDownloadManager::shareHXDownloadManager()->dataFromSandboxWithURL(url);
}
