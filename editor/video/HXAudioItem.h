#pragma once
// One sound source of the edited video: the video's own sound (no file) or a song from the
// music library, switched on or off. Main thread, like the audio track bar that lists it.
#include <memory>
#include <optional>
#include <string>

class HXAudioItem {
 public:
  // The video's own sound: the localised "_HXME_defaultAudioItem_name", no file, on.
  static std::shared_ptr<HXAudioItem> defaultAudioItem();

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::optional<std::string>& url() const { return url_; }  // a file URL
  void setUrl(std::optional<std::string> url) { url_ = std::move(url); }
  bool isEnable() const { return isEnable_; }
  void setIsEnable(bool enable) { isEnable_ = enable; }
  // The default title and no file.
  bool isOriginal() const;

 private:
  std::string title_;
  std::optional<std::string> url_;
  bool isEnable_ = false;
};
