#pragma once
// The picker's device and app helpers: notched phones, the status bar's height as the picker
// assumes it, and the app's information dictionary. Any thread.
#include <nlohmann/json_fwd.hpp>

class VNQMCommonTools {
 public:
  static bool qm_isIPhoneX();
  // 44 on a notched phone, else 20, whatever the real status bar.
  static double qm_statusBarHeight();
  // The main bundle's localised information, else its information, else its "Info.plist",
  // else an empty object.
  static nlohmann::json qm_getInfoDictionary();
};
