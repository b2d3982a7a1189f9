#pragma once
// The app's sandbox, laid out as on the phone: Documents/, Library/, Library/Caches/, tmp/.
// The core sets the home folder once at engine start; any thread may read it after that.
#include <string>

class NSSandbox {
 public:
  // Makes `home` the sandbox and creates its standard folders.
  static void setHome(const std::string& home);
  static std::string home();
  static std::string documents();
  static std::string library();
  static std::string caches();
  static std::string tmp();
};

std::string NSHomeDirectory();
std::string NSTemporaryDirectory();  // ends with "/", as on the platform
