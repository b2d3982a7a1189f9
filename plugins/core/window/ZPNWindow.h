#pragma once
// A window frame with the plugin's own per-window records: its page-in style, the callback
// id it was made with and its sub-views. Main thread only; owned like any frame, by the app.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/engine/QLRCoreAppFrame.h"

class ZPNWindow : public QLRCoreAppFrame {
 public:
  using QLRCoreAppFrame::QLRCoreAppFrame;
  ~ZPNWindow() override;

  const std::optional<std::string>& pageInStyle() const { return pageInStyle_; }
  void setPageInStyle(std::optional<std::string> style) { pageInStyle_ = std::move(style); }
  const std::optional<std::string>& callbakcId() const { return callbakcId_; }
  void setCallbakcId(std::optional<std::string> id) { callbakcId_ = std::move(id); }
  std::map<std::string, std::shared_ptr<NSObject>>& m_pSubViewDict() { return subViews_; }

 private:
  std::optional<std::string> pageInStyle_;
  std::optional<std::string> callbakcId_;
  std::map<std::string, std::shared_ptr<NSObject>> subViews_;
};
