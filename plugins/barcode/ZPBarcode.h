#pragma once
// The pages' barcode feature ("Barcode"): camera scan views pages place and drive by uuid,
// every read delivered to each page listening to the view, and barcodes decoded from image
// files. The two registries (views by uuid, uuids by the page's barcode id) are the
// process's, shared by every instance. Main thread only; the registries own the views.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/base/ZPMethod.h"
#include "platform/core/engine/ZPPlugin.h"
#include "plugins/barcode/ScanviewStyle.h"
#include "plugins/barcode/ZPBarcodeScanViewDelegate.h"

class ClassTable;
class QLRCoreApp;
class UIView;
class ZPBarcodeScanView;

class ZPBarcode : public ZPPlugin, public ZPBarcodeScanViewDelegate {
 public:
  void Barcode(const ZPMethod& method);
  void start(const ZPMethod& method);
  void cancel(const ZPMethod& method);
  void close(const ZPMethod& method);
  void setFlash(const ZPMethod& method);
  void setStyle(const ZPMethod& method);
  void resize(const ZPMethod& method);
  void addCallBack(const ZPMethod& method);
  ZPSyncResult getBarcodeById(const ZPMethod& method);
  void scan(const ZPMethod& method);
  std::shared_ptr<UIView> __getNativeViewById(const std::string& uuid);

  void captureResult(ZPBarcodeScanView& view, std::shared_ptr<BarcodeResult> result) override;
  std::string errorMsgWithCode(int64_t code) override;
  void onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) override;
  // The app is closing: every view of the process goes, so none is left to the statics.
  void onAppClose() override;
  void onAppEnterBackground() override;
  void onAppEnterForeground() override;

  // ---- helpers, shared with the native-page component ----
  // The decoded text split on the in-band marker: exactly two parts give the message and
  // "charSet"; otherwise the whole text and "UTF-8". A missing file is null.
  static nlohmann::json decodeResutWithText(const std::string& text, int64_t format, const std::optional<std::string>& file);
  // The page's colours; a value that is not an object gives no colours.
  static ScanviewStyle JSStyle2Native(const nlohmann::json& styles);
  // True when the styles place nothing themselves (no left, top, width or height).
  static bool JSStyle2NativeLayout(const nlohmann::json& styles);
  // [x, y, width, height], each read as a single-precision number.
  static CGRect JSRect2CGRect(const nlohmann::json& rect);

  // What a start's options ask of a view ("conserve", "filename", "vibrate", "sound"), the
  // paths resolved against `app` (the frame file only inside its writable roots, a sound
  // page path against `baseURL` and only where pages may read). Answers whether to save and
  // where.
  struct StartSettings {
    bool saveFrame = false;
    std::optional<std::string> framePath;
  };
  static StartSettings applyStartOptions(ZPBarcodeScanView& view, const nlohmann::json& options,
                                         const std::shared_ptr<QLRCoreApp>& app, const std::string& baseURL);
  // Decodes the picture at a page path: turned upright, redrawn at odd sides, read with the
  // filters' hints, then by the system QR detector. `code` 0 on success, else -1 (no text
  // path), -4 (no picture), -3 (no format) or 3 (nothing found, `errorText` the reader's).
  struct FileDecode {
    int64_t code = 0;
    std::string text;
    int64_t format = 0;
    std::string errorText;
  };
  static FileDecode decodeFile(const nlohmann::json& pagePath, const nlohmann::json& filters, bool autoDecodeCharset,
                               const std::shared_ptr<QLRCoreApp>& app);

  // The process's views by uuid and uuids by the page's barcode id; emptied when the app closes.
  static std::map<std::string, std::shared_ptr<ZPBarcodeScanView>>& scanViewRegistry();
  static std::map<std::string, std::string>& barcodeIdRegistry();

 private:
  std::shared_ptr<ZPBarcodeScanView> viewFor(const nlohmann::json& uuid) const;
  void cancelView(ZPBarcodeScanView& view);

  std::shared_ptr<ZPBarcodeScanView> curScanWidget_;
  bool decodeImgWToFile_ = false;
  std::optional<std::string> decodeImgPath_;
};

// The class and its actions; the page format tables come from registerBarcodeReading.
void registerZPBarcode(ClassTable& table);
