#pragma once
// The engine's handlers by protocol. The image loader is WXImgLoaderDefaultImpl unless a
// handler was registered for it. Main thread only.
#include <memory>

class WXImgLoaderProtocol;

class WXHandlerFactory {
 public:
  static std::shared_ptr<WXImgLoaderProtocol> handlerForProtocol(const WXImgLoaderProtocol*);
  // Null puts the default back.
  static void registerHandler(std::shared_ptr<WXImgLoaderProtocol> handler);
};
