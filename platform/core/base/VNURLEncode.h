#pragma once
// The core's URL escaping for texts that pages give as URLs. Pure function; any thread.
#include <string>

// Percent-encodes every byte that cannot stand in a URL (spaces, non-ASCII, quotes, angle
// brackets and the like) and keeps the URL's own syntax characters. An existing escape
// ("%20") is kept as it is, so an encoded URL is not encoded twice.
std::string vn_URLEncode(const std::string& text);

// Escapes a text for use as one query or form value: every byte but the unreserved ASCII
// letters, digits and "-._~" becomes "%XX", so the URL's syntax characters (":/?#[]@!$&'()*+,;="),
// "%" itself and spaces are escaped too. Unlike vn_URLEncode it keeps no existing escape.
std::string URLEncodedStringEx(const std::string& text);
