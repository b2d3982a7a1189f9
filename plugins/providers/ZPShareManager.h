#pragma once
// The share feature ("Share"): builds its providers by class name from the feature's
// "extends" map (at app start for the entry's argument, and on every provider walk until the
// first getServices), finds one by id ignoring case for each call, hands it this page's frame
// and forwards the call; embeds providers' authorisation views in the page (controls) and
// shares through the system share sheet. One object per page; main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "plugins/providers/ZPProviderPlugin.h"

class ClassTable;
class UIActivityViewController;
class ZPShare;
class ZPShareControl;

class ZPShareManager : public ZPProviderPlugin {
 public:
  ZPShareManager() { setName("Share"); }

  // [0] cb: the providers' descriptions, in list order.
  void getServices(const ZPMethod& command);
  // [0] cb, [1] provider id; not found: 640018.
  void authorize(const ZPMethod& command);
  // [0] provider id (text); not found: nothing.
  void forbid(const ZPMethod& command);
  // [0] cb, [1] provider id, [2] message; not found: 640018.
  void send(const ZPMethod& command);
  // [0] cb, [1] provider id, [2] options; not found or refused: -3.
  void launchMiniProgram(const ZPMethod& command);
  void openCustomerServiceChat(const ZPMethod& command);
  // [0] control id, [1] cb, [2] visible, [3..6] x, y, width, height.
  void create(const ZPMethod& command);
  // [0] control id, [1] provider id.
  void load(const ZPMethod& command);
  // [0] control id, [1] visible (text or number).
  void setVisible(const ZPMethod& command);
  // [0] cb, [1] message: the content, the thumbnails (else the pictures), the href; no
  // message, or one that is no object, is the parameter error.
  void sendWithSystem(const ZPMethod& command);

  // Makes the provider named by the feature entry's argument.
  void onAppStarted(const nlohmann::json& options) override;
  void onAppFrameWillClose(const std::shared_ptr<QLRCoreAppFrame>& frame) override;

  // http(s) and file URLs as they are; other page paths mapped to a file URL; none for a
  // path that maps to nothing.
  std::optional<std::string> urlWithPath(const std::string& path) const;
  // Over the root, or over what it shows; after a dismissal under way, once it has ended.
  void presentSheet(const std::shared_ptr<UIActivityViewController>& sheet, const std::string& callbackId);
  std::shared_ptr<ZPShare> getShareObjectByType(const nlohmann::json& type) const;
  void createShareByType(const std::string& type);
  void loadServices();

  const std::vector<std::shared_ptr<ZPShare>>& providers() const { return providers_; }
  std::shared_ptr<ZPShareControl> control(const std::string& id) const;

 protected:
  // Readies a new provider: the frame, app, help page and name; the share-this-app panel adds
  // its own.
  virtual void prepare(ZPShare& provider);
  // The extend map of the manager's feature.
  virtual nlohmann::ordered_json extendMap() const;

  std::vector<std::shared_ptr<ZPShare>> providers_;

 private:
  std::shared_ptr<ZPShare> providerWithFrame(const nlohmann::json& type);
  // {"code": code} with no message: the share feature's not-found answers.
  void answerBareError(const std::string& callbackId, int64_t code);

  std::map<std::string, std::shared_ptr<ZPShareControl>> controls_;
  bool shareLoaded_ = false;
};

void registerZPShareManager(ClassTable& table);
