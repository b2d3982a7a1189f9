/*
 * Empties a window's options and some records on destruction.
 */
#include "plugins/core/window/ZPNWindow.h"

#include <nlohmann/json.hpp>

ZPNWindow::~ZPNWindow() {
  setOptions(nlohmann::json::object());
  callbakcId_.reset();
  pageInStyle_.reset();
}
