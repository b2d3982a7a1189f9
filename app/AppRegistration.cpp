/*
 * Two flat lists of calls tie the app's layers together: one fills a class table, the other a
 * registry of host lines. Nothing is stored here, as each call hands the caller's object on to the
 * function of one layer or plugin. A few calls in the first list take no table and install a
 * component directly.
 */
#include "app/AppRegistration.h"

#include "app/AppDelegate.h"
#include "app/UINavigationControllerOrient.h"
#include "app/VNAdSupport.h"
#include "editor/photo/controller/HXPhotoEditorHostControl.h"
#include "editor/video/controller/HXVideoEditorHostControl.h"
#include "platform/core/engine/CoreRegistration.h"
#include "platform/device/DeviceRegistration.h"
#include "platform/kits/mapservice/MapServiceSearchHostControl.h"
#include "platform/media/MediaRegistration.h"
#include "platform/media/UIImagePickerLibraryScreen.h"
#include "platform/runtime/ClassTable.h"
#include "platform/ui/UIRegistration.h"
#include "plugins/core/nview/ZPNativeObj.h"
#include "plugins/core/storage/ZPNStorage.h"
#include "plugins/media/audio/ZPAudio.h"
#include "plugins/media/camera/ZPCamera.h"
#include "plugins/media/gallery/ZPGallery.h"
#include "plugins/media/picker/VNQMImagePickerHostControl.h"
#include "plugins/media/picker/editing/VNPhotoEditorsInstall.h"
#include "plugins/core/file/H5CoreImageLoader.h"
#include "plugins/core/file/ZPFile.h"
#include "plugins/core/zip/ZPZip.h"
#include "plugins/core/log/ZPLog.h"
#include "plugins/core/xhr/ZPXHR.h"
#include "plugins/core/navigator/ZPNavigator.h"
#include "plugins/core/cache/ZPCache.h"
#include "plugins/core/invocation/ZPInvocation.h"
#include "plugins/core/ui/ZPNativeUI.h"
#include "plugins/core/window/ZPUI.h"
#include "plugins/core/sensors/ZPSensors.h"
#include "plugins/barcode/BarcodeReading.h"
#include "plugins/barcode/WXBarcodeComponent.h"
#include "plugins/barcode/ZPBarcode.h"
#include "plugins/location/VNMapComponent.h"
#include "plugins/location/VNMapModule.h"
#include "plugins/location/ZPLocation.h"
#include "plugins/providers/ProviderRegistration.h"
#include "plugins/providers/VNQAppShareHostControl.h"

// A class that is looked up by name can be created only after its registration has run, so this
// must finish before the first such lookup.
void registerAppClasses(ClassTable& table) {
  registerCoreClasses(table);
  // The first string is the key that ClassTable::create looks up, so it must match the name
  // callers use. The second names the superclass.
  table.add<AppDelegate>("AppDelegate", "UIResponder");
  registerUINavigationControllerOrient(table);
  registerVNAdSupport(table);
  registerZPNStorage(table);
  registerZPAudio(table);
  registerRecordModuleWhenPackaged(table);  // the optional recording module, when the bundle lists it
  registerZPCamera(table);
  registerZPGallery(table);
  // This call and the next take no table, so what they install does not depend on which table the
  // caller passed.
  installVNPhotoEditors();  // the crop and edit screens the camera and the picker open
  UIImagePickerLibraryScreen::install();  // the system picker's library, for old systems
  registerZPFile(table);
  // Also works without the table: it puts the loader in place for the core instead of adding a
  // class name.
  H5CoreImageLoader::installAsCoreLoader();
  registerZPZip(table);
  registerZPLog(table);
  registerZPXHR(table);
  registerZPNavigator(table);
  registerZPCache(table);
  registerZPInvocation(table);
  registerZPNativeUI(table);
  registerZPUI(table);
  registerZPNativeObj(table);
  registerZPSensors(table);
  registerBarcodeReading(table);
  registerZPBarcode(table);
  registerWXBarcode(table);
  registerZPLocation(table);
  registerVNMapModule(table);
  registerVNMapComponent(table);
  registerProviderClasses(table);
}

// A layer with host lines needs its own call here, because registering its classes above does not
// add them.
void registerAppHostLines(HostLineRegistry& lines) {
  registerCoreHostLines(lines);
  registerDeviceHostLines(lines);
  registerMediaHostLines(lines);
  registerMapServiceHostLines(lines);
  registerUIHostLines(lines);
  registerProviderHostLines(lines);
  registerPhotoEditorHostLines(lines);
  registerVideoEditorHostLines(lines);
  registerPhotoPickerHostLines(lines);
}
