#pragma once
// The core's digest category on texts. Pure functions; any thread.
#include <string>

// The lower-case hexadecimal MD5 digest of the text's UTF-8 bytes.
std::string vn_convertToMD5(const std::string& text);
