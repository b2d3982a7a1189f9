#pragma once
// The share-this-app panel the core opens: an action sheet with one entry per installed
// share client and "More sharing"; the chosen entry gets a message built from the stored
// texts of a page share (mode 1) or an app share (mode 0), sent through the panel's share
// manager or the system share sheet. An app share with an href registers it with the
// short-link service, whose answer becomes the href of later shares. Texts that are missing
// count as absent. One panel per process (Instance); main thread only.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/UIActionSheetDelegate.h"
#include "platform/ui/UIView.h"

class UIActionSheet;
class VNQAPPShareManager;

using VNQText = std::optional<std::string>;

class VNQAppShareView : public UIView, public UIActionSheetDelegate {
 public:
  static std::shared_ptr<VNQAppShareView> Instance();

  // showSharePanel:Title:Content:Href: (a page share; the title is not used).
  void showSharePanelTitle(const std::shared_ptr<UIView>& view, const VNQText& title, const VNQText& content,
                           const VNQText& href);
  // showSharePanel:AppName:AppID:IconPath: (the app's texts; the mode stays).
  void showSharePanel(const std::shared_ptr<UIView>& view, const VNQText& appName, const VNQText& appId,
                      const VNQText& iconPath);
  // showSharePanel:AppName:AppID:IconPath:Href:content: (an app share).
  void showSharePanel(const std::shared_ptr<UIView>& view, const VNQText& appName, const VNQText& appId,
                      const VNQText& iconPath, const VNQText& href, const VNQText& content);
  // showSystemShare:AppName:AppID:IconPath:Href:content: (an app share on the share sheet).
  void showSystemShare(const std::shared_ptr<UIView>& view, const VNQText& appName, const VNQText& appId,
                       const VNQText& iconPath, const VNQText& href, const VNQText& content);

  void clickedButtonAtIndex(UIActionSheet& actionSheet, int64_t buttonIndex) override;
  // Builds and sends the message of a share type (0 timeline, 1 friends, 2 weibo, 3 qq,
  // 4 the system share sheet).
  void makeShareByType(int64_t type);
  // The message a share type gets from the stored texts.
  nlohmann::json messageForType(int64_t type) const;

  int64_t mode() const { return mode_; }
  const VNQText& shareHref() const { return shareHref_; }
  std::shared_ptr<VNQAPPShareManager> shareManager();
  // Tests: a fresh panel.
  static void TEST_reset();

 private:
  void showSheet(const std::shared_ptr<UIView>& view, bool appShare);
  void registerShortLink();
  std::string shortText() const;
  std::string longText() const;
  std::string appPageAddress() const;
  std::optional<nlohmann::json> pictureEntry() const;

  std::shared_ptr<UIActionSheet> sheet_;
  std::shared_ptr<VNQAPPShareManager> manager_;
  VNQText appName_, appId_, iconPath_;
  VNQText shareContent_, shareHref_, browserHref_;
  int64_t mode_ = 0;
};
