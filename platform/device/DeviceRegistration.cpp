/*
 * Ties the top-level keys of the device's host lines to the functions that serve them. Nothing is
 * served here; the table only tells the registry whom to call. The camera and document-picker
 * handlers look up their own key in the line, so the text registered for them must match the key
 * they read.
 */
#include "platform/device/DeviceRegistration.h"

#include "platform/device/AppearanceHostControl.h"
#include "platform/device/CameraHostControl.h"
#include "platform/device/DocumentPickerHostControl.h"
#include "platform/device/LanguagesHostControl.h"
#include "platform/device/LocationHostControl.h"
#include "platform/device/MessagingAppHostControl.h"
#include "platform/device/MicrophoneHostControl.h"
#include "platform/device/MusicLibraryHostControl.h"
#include "platform/device/PaymentAppHostControl.h"
#include "platform/device/SensorHostControl.h"
#include "platform/device/ShareSheetHostControl.h"
#include "platform/device/URLOpenerHostControl.h"
#include "platform/foundation/HostLineRegistry.h"

void registerDeviceHostLines(HostLineRegistry& lines) {
  // The handlers are static functions, so no control object has to be created or kept alive.
  lines.add("microphone", MicrophoneHostControl::serve);
  lines.add("documentPicker", DocumentPickerHostControl::serve);
  lines.add("music", MusicLibraryHostControl::serve);
  // Two keys share one handler, which therefore receives lines of both kinds.
  lines.add("accelerometer", SensorHostControl::serve);
  lines.add("proximity", SensorHostControl::serve);
  lines.add("camera", CameraHostControl::serve);
  lines.add("location", LocationHostControl::serve);
  lines.add("messagingApp", MessagingAppHostControl::serve);
  lines.add("paymentApp", PaymentAppHostControl::serve);
  lines.add("openedURLs", URLOpenerHostControl::serve);
  lines.add("shareSheet", ShareSheetHostControl::serve);
  lines.add("interfaceStyle", AppearanceHostControl::serve);
  lines.add("languages", LanguagesHostControl::serve);
}
