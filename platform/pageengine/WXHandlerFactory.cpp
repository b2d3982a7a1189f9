/*
 * Holds one shared image loader, created on the first request and kept until registerHandler
 * replaces it; a null replacement empties the slot, so the next request creates the default again.
 */
#include "platform/pageengine/WXHandlerFactory.h"

#include "platform/pageengine/WXImgLoaderDefaultImpl.h"

namespace {
std::shared_ptr<WXImgLoaderProtocol>& imageLoader() {
  static std::shared_ptr<WXImgLoaderProtocol> loader;
  return loader;
}
}  // namespace

std::shared_ptr<WXImgLoaderProtocol> WXHandlerFactory::handlerForProtocol(const WXImgLoaderProtocol*) {
  auto& loader = imageLoader();
  if (!loader) loader = std::make_shared<WXImgLoaderDefaultImpl>();
  return loader;
}

void WXHandlerFactory::registerHandler(std::shared_ptr<WXImgLoaderProtocol> handler) { imageLoader() = std::move(handler); }
