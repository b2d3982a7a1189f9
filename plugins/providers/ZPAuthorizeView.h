#pragma once
// A share provider's authorisation view, shown in the page by a ZPShareControl: it loads its
// page (loadAuthPage) and reports loading, authorisation and errors to its delegate (held
// weakly). Main thread only.
#include <memory>

#include "platform/ui/UIView.h"
#include "plugins/providers/ZPAuthorizeViewDeleagte.h"

class ZPAuthorizeView : public UIView {
 public:
  using UIView::UIView;

  std::shared_ptr<ZPAuthorizeViewDeleagte> authViewDeleagte() const { return delegate_.lock(); }
  void setAuthViewDeleagte(std::weak_ptr<ZPAuthorizeViewDeleagte> d) { delegate_ = std::move(d); }

  // Loads the provider's authorisation page; the base has none.
  virtual void loadAuthPage() {}
  void postOnloadedEvt();
  void postOnauthenticatedEvt();
  void postOnErrorEvt(const NSError& error);

 private:
  std::weak_ptr<ZPAuthorizeViewDeleagte> delegate_;
};
