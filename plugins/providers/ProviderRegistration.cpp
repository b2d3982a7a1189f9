/*
 * Fills the given table by passing it to one register function per class. Classes are later made
 * by name, as VNQAPPShareManager does through ClassTable::shared(), so a new provider class needs
 * its own register call alongside these.
 */
#include "plugins/providers/ProviderRegistration.h"

#include "plugins/providers/VNZeliAdWmApi.h"
#include "plugins/providers/ZPAlixPay.h"
#include "plugins/providers/ZPOauth.h"
#include "plugins/providers/ZPOauthManager.h"
#include "plugins/providers/ZPPlatby.h"
#include "plugins/providers/ZPShare.h"
#include "plugins/providers/ZPShareManager.h"
#include "plugins/providers/ZPWXShare.h"
#include "plugins/providers/ZPPlatbyManager.h"
#include "plugins/providers/ZPWXOauth.h"
#include "plugins/providers/ZPWXPay.h"

void registerProviderClasses(ClassTable& table) {
  registerZPOauthManager(table);
  registerZPOauth(table);
  registerZPWXOauth(table);
  registerZPPlatbyManager(table);
  registerZPPlatby(table);
  registerZPWXPay(table);
  registerZPAlixPay(table);
  registerVNZeliAdWmApi(table);
  registerZPShareManager(table);
  registerZPShare(table);
  registerZPWXShare(table);
}
