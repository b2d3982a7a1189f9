#pragma once
// A share provider's authorisation view embedded in a page: the share feature makes it in
// the page's view (create:) and fills it with a provider's view (load:); the view's events
// reach the page as kept answers of the control's callback, through the provider
// ({"evt": "load"}, {"evt": "auth", ...}, or the error). Main thread only; the share
// feature's manager owns it; the provider and the frame are held weakly.
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/UIView.h"
#include "plugins/providers/ZPAuthorizeViewDeleagte.h"

class QLRCoreApp;
class QLRCoreAppFrame;
class ZPAuthorizeView;
class ZPShare;

class ZPShareControl : public UIView, public ZPAuthorizeViewDeleagte {
 public:
  using UIView::UIView;

  std::shared_ptr<QLRCoreAppFrame> JSFrameContext() const { return frame_.lock(); }
  void setJSFrameContext(const std::shared_ptr<QLRCoreAppFrame>& frame) { frame_ = frame; }
  std::shared_ptr<QLRCoreApp> appContext() const { return app_.lock(); }
  void setAppContext(const std::shared_ptr<QLRCoreApp>& app) { app_ = app; }
  std::shared_ptr<ZPShare> bridge() const { return bridge_.lock(); }
  void setBridge(const std::shared_ptr<ZPShare>& bridge) { bridge_ = bridge; }
  const std::string& callBackID() const { return callBackID_; }
  void setCallBackID(std::string id) { callBackID_ = std::move(id); }
  const std::string& engineType() const { return engineType_; }
  void setEngineType(std::string type) { engineType_ = std::move(type); }
  const std::shared_ptr<ZPAuthorizeView>& authorizeView() const { return authorizeView_; }

  // Closes the view shown, then shows `view` filling the control and loads its page.
  void setAuthorizeView(const std::shared_ptr<ZPAuthorizeView>& view);
  void loadAuthPage();
  void closeAuthView();

  std::optional<Done> onloaded() override;
  std::optional<Done> onauthenticated() override;
  std::optional<Done> onerror(const NSError& error) override;

 protected:
  void layoutSubviews() override;

 private:
  // A kept answer to the control's callback, through the provider; none without one.
  void answer(int64_t status, const nlohmann::json& message);

  std::weak_ptr<QLRCoreAppFrame> frame_;
  std::weak_ptr<QLRCoreApp> app_;
  std::weak_ptr<ZPShare> bridge_;
  std::string callBackID_;
  std::string engineType_;
  std::shared_ptr<ZPAuthorizeView> authorizeView_;
};
