/*
 * Passes view events on to the delegate while it is alive; after that they are dropped.
 */
#include "plugins/providers/ZPAuthorizeView.h"

void ZPAuthorizeView::postOnloadedEvt() {
  if (auto d = delegate_.lock()) d->onloaded();
}

void ZPAuthorizeView::postOnauthenticatedEvt() {
  if (auto d = delegate_.lock()) d->onauthenticated();
}

void ZPAuthorizeView::postOnErrorEvt(const NSError& error) {
  if (auto d = delegate_.lock()) d->onerror(error);
}
