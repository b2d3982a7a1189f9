#pragma once
// The native-page barcode component ("barcode"): a camera scan view with the overlay that
// fires "marked" for every code it reads, and "error" when its filters name no format; both
// only while a page listens. Methods start, cancel and setFlash. Main thread only; the page
// instance owns the component, the component its view.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/pageengine/WXComponent.h"
#include "platform/pageengine/WXMethodCall.h"
#include "platform/pageengine/WXModuleProtocol.h"
#include "plugins/barcode/ScanviewStyle.h"
#include "plugins/barcode/ZPBarcodeScanViewDelegate.h"

class ClassTable;
class ZPWXBarcodeScanView;

class WXBarcodeComponent : public WXComponent, public ZPBarcodeScanViewDelegate, public WXModuleProtocol {
 public:
  ~WXBarcodeComponent() override;

  void initWithRef(const std::string& ref, const std::string& type, const nlohmann::json& styles,
                   const nlohmann::json& attributes, const std::vector<std::string>& events,
                   std::weak_ptr<WXSDKInstance> weexInstance) override;
  std::shared_ptr<UIView> loadView() override;
  void viewDidLoad() override;
  void updateAttributes(const nlohmann::json& attributes) override;
  void updateStyles(const nlohmann::json&) override {}
  void addEvent(const std::string& event) override;
  void removeEvent(const std::string& event) override;
  void setWeexInstance(std::weak_ptr<WXSDKInstance>) override {}

  // Exported: start(options), cancel(), setFlash(value).
  void start(const WXMethodCall& call);
  void cancel(const WXMethodCall& call);
  void setFlash(const WXMethodCall& call);
  // Empties the view's listeners, cancels it and drops it.
  void close();

  void captureResult(ZPBarcodeScanView& view, std::shared_ptr<BarcodeResult> result) override;
  void onAppEnterBackground();
  void onAppEnterForeground();

  std::shared_ptr<ZPWXBarcodeScanView> barcodeView() const { return barcodeView_; }
  bool isOnmarked() const { return isOnmarked_; }
  bool isOnerror() const { return isOnerror_; }

  // {"detail": {"type": "success", "code": FORMAT, "message", "file", "charSet"}}.
  static nlohmann::json decodeResutWithText(const std::string& text, int64_t format, const std::optional<std::string>& file);
  // {"detail": {"type": "fail", "code", "message"}}.
  static nlohmann::json errorWithid(int64_t code, const std::string& errorMes);

 protected:
  std::shared_ptr<ZPWXBarcodeScanView> BarcodeWithPattributes(const nlohmann::json& attributes);
  ScanviewStyle JSStyle2Native(const nlohmann::json& attributes) const;

 private:
  bool isOnmarked_ = false;
  bool isOnerror_ = false;
  bool decodeImgWToFile_ = false;
  std::optional<std::string> decodeImgPath_;
  std::shared_ptr<ZPWXBarcodeScanView> barcodeView_;
  nlohmann::json filters_;
  nlohmann::json pattributes_ = nlohmann::json::object();
};

// The module ("barcode"): scan(path, callback, filters, autoDecodeCharSet) decodes a picture
// and calls back once. It builds no view.
class WXBarcodeModule : public WXBarcodeComponent {
 public:
  void setWeexInstance(std::weak_ptr<WXSDKInstance> instance) override { weexInstance_ = std::move(instance); }
  void scan(const WXMethodCall& call);

 private:
  std::weak_ptr<WXSDKInstance> weexInstance_;
};

// Both classes, their exported methods and the names "barcode" (component and module).
void registerWXBarcode(ClassTable& table);
