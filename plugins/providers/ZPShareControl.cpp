/*
 * Holds at most one authorisation view, sized to the control, and turns that view's events into
 * answers on one callback id. Setting a view replaces the old one and starts its page load; later
 * events update the provider's authorised state before the page hears of them. Once the weakly
 * held provider is gone, events are dropped without an answer.
 */
#include "plugins/providers/ZPShareControl.h"

#include <nlohmann/json.hpp>

#include "platform/core/base/QLRPluginResult.h"
#include "plugins/providers/ZPAuthorizeView.h"
#include "plugins/providers/ZPShare.h"

void ZPShareControl::setAuthorizeView(const std::shared_ptr<ZPAuthorizeView>& view) {
  // Closing first detaches the old view's delegate, so its late events do not reach this control.
  // A null view therefore just closes.
  closeAuthView();
  authorizeView_ = view;
  if (!view) return;
  // The delegate is set before the load starts, so the load event is not missed.
  view->setAuthViewDeleagte(std::dynamic_pointer_cast<ZPAuthorizeViewDeleagte>(shared_from_this()));
  view->setFrame(bounds());
  addSubview(view);
  loadAuthPage();
}

void ZPShareControl::loadAuthPage() {
  if (authorizeView_) authorizeView_->loadAuthPage();
}

void ZPShareControl::closeAuthView() {
  if (!authorizeView_) return;
  authorizeView_->removeFromSuperview();
  authorizeView_->setAuthViewDeleagte({});
  authorizeView_.reset();
}

void ZPShareControl::layoutSubviews() {
  if (authorizeView_) authorizeView_->setFrame(bounds());
}

void ZPShareControl::answer(int64_t status, const nlohmann::json& message) {
  auto provider = bridge();
  if (!provider) return;
  auto result = QLRPluginResult::resultWithStatus(status, message);
  // Kept, because the same callback id serves a series of events: a load, then an authorisation or
  // an error.
  result.setKeepCallback(true);
  provider->toCallback(callBackID_, result.toJSONString());
}

std::optional<Done> ZPShareControl::onloaded() {
  answer(QLRPluginResultStatusOK, {{"evt", "load"}});
  return done;
}

std::optional<Done> ZPShareControl::onauthenticated() {
  auto provider = bridge();
  if (!provider) return done;
  provider->setAuthenticated(true);
  nlohmann::json message = {{"evt", "auth"}, {"authenticated", provider->authenticated()}};
  if (!engineType_.empty()) message["type"] = engineType_;
  if (provider->accessToken()) message["accessToken"] = *provider->accessToken();
  answer(QLRPluginResultStatusOK, message);
  return done;
}

std::optional<Done> ZPShareControl::onerror(const NSError& error) {
  auto provider = bridge();
  if (!provider) return done;
  provider->setAuthenticated(false);
  provider->setAccessToken(std::nullopt);
  auto result = QLRPluginResult::resultWithStatus(QLRPluginResultStatusError, error.code, error.localizedDescription());
  result.setKeepCallback(true);
  provider->toCallback(callBackID_, result.toJSONString());
  return done;
}
