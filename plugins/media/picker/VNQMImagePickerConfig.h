#pragma once
// The process-wide picker configuration: the media kinds the pick allows, how selections are
// numbered, the GIF preview's frame limit and the language folder of the picker bundle. Made
// once; its fields keep the last values any picker set. Main thread for writes; the allow
// flags are read by the asset queries on global queues.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class NSBundle;

class VNQMImagePickerConfig {
 public:
  static VNQMImagePickerConfig& sharedInstance();

  // Nothing: the system's first preferred language chooses the folder.
  const std::optional<std::string>& preferredLanguage() const { return preferredLanguage_; }
  void setPreferredLanguage(std::optional<std::string> language);
  const std::shared_ptr<NSBundle>& languageBundle() const { return languageBundle_; }
  void setLanguageBundle(std::shared_ptr<NSBundle> bundle) { languageBundle_ = std::move(bundle); }
  bool allowPickingImage() const { return allowPickingImage_; }
  void setAllowPickingImage(bool allow) { allowPickingImage_ = allow; }
  bool allowPickingVideo() const { return allowPickingVideo_; }
  void setAllowPickingVideo(bool allow) { allowPickingVideo_ = allow; }
  int64_t gifPreviewMaxImagesCount() const { return gifPreviewMaxImagesCount_; }
  void setGifPreviewMaxImagesCount(int64_t count) { gifPreviewMaxImagesCount_ = count; }
  bool showSelectedIndex() const { return showSelectedIndex_; }
  void setShowSelectedIndex(bool show) { showSelectedIndex_ = show; }
  bool showPhotoCannotSelectLayer() const { return showPhotoCannotSelectLayer_; }
  void setShowPhotoCannotSelectLayer(bool show) { showPhotoCannotSelectLayer_ = show; }

  // The folder a language chooses: "zh-Hans", "zh-Hant", "vi" or "en", by containment.
  static std::string languageFolderFor(const std::string& language);

 private:
  VNQMImagePickerConfig();

  std::optional<std::string> preferredLanguage_;
  std::shared_ptr<NSBundle> languageBundle_;
  bool allowPickingImage_ = false;
  bool allowPickingVideo_ = false;
  int64_t gifPreviewMaxImagesCount_ = 0;
  bool showSelectedIndex_ = false;
  bool showPhotoCannotSelectLayer_ = false;
};
