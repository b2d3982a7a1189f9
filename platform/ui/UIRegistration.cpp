/*
 * Gives each key in UIHostControl::kKeys the same handler, UIHostControl::serve.
 */
#include "platform/ui/UIRegistration.h"

#include "platform/foundation/HostLineRegistry.h"
#include "platform/ui/UIHostControl.h"

void registerUIHostLines(HostLineRegistry& lines) {
  for (const char* key : UIHostControl::kKeys) lines.add(key, UIHostControl::serve);
}
