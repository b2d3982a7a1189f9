#pragma once
// The picker's resources: its bundle "VNQMImagePickerController.bundle", installed beside the
// code as the editor's is, and its texts, which come from the core's localisation or, for a
// key the core does not know, from the table of the language folder the picker chose
// (VNQMImagePickerConfig), else the English one. Any thread.
#include <memory>
#include <string>

class NSBundle;

// Null when the bundle is not installed.
std::shared_ptr<NSBundle> vnqm_imagePickerBundle();
// Every text the picker shows goes through here.
std::string vnqm_localizedStringForKey(const std::string& key);
