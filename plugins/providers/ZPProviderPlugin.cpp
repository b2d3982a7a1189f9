/*
 * Words an error answer that brings no message of its own: with content_ and errorURL_ empty, code
 * 7 becomes "SDK error 7".
 */
#include "plugins/providers/ZPProviderPlugin.h"

void ZPProviderPlugin::toErrorCallback(const std::string& callbackId, ZPSDKError withSDKError,
                                       const std::string& withMessage) {
  if (!withMessage.empty()) return ZPPlugin::toErrorCallback(callbackId, withSDKError.code, withMessage);
  std::string text = (content_.empty() ? std::string("SDK") : content_) + " error " + std::to_string(withSDKError.code);
  if (!errorURL_.empty()) text += " (see " + errorURL_ + ")";
  ZPPlugin::toErrorCallback(callbackId, withSDKError.code, text);
}
