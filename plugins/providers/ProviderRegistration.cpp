#include "plugins/providers/ProviderRegistration.h"

#include "plugins/providers/ZPOauth.h"
#include "plugins/providers/ZPOauthManager.h"
#include "plugins/providers/ZPWXOauth.h"

void registerProviderClasses(ClassTable& table) {
  registerZPOauthManager(table);
  registerZPOauth(table);
  registerZPWXOauth(table);
}
