#pragma once
// Test helper: writes legacy store files with tools independent of our own code (Python's
// plistlib through make_legacy_store.py, and the openssl command), so the readers are checked
// against files they did not make. Test thread only.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace legacy_fixtures {

// The AES key both storage tests encrypt their archives with.
inline constexpr const char* kKey = "vexosamplelegacy";

inline std::string scriptPath() { return VEXO_SOURCE_DIR "/plugins/core/storage/testdata/make_legacy_store.py"; }

inline std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// kind: "xml", "binary" or "archive" (an unencrypted keyed archive). An entry "key=#5" stores
// the integer 5.
inline bool writeStore(const std::string& kind, const std::string& path, const std::vector<std::string>& entries) {
  std::string command = "/usr/bin/python3 " + quoted(scriptPath()) + " " + kind + " " + quoted(path);
  for (const auto& entry : entries) command += " " + quoted(entry);
  return run(command);
}

// AES-128-ECB with PKCS#7 padding (openssl's default), the key being the text's 16 bytes.
inline bool encrypt(const std::string& plainPath, const std::string& outPath, const std::string& key) {
  std::string hex;
  char byte[3];
  for (unsigned char c : key) {
    std::snprintf(byte, sizeof byte, "%02x", c);
    hex += byte;
  }
  return run("/usr/bin/openssl enc -aes-128-ecb -K " + hex + " -in " + quoted(plainPath) + " -out " + quoted(outPath));
}

// An "egarotsn": a keyed archive of `entries`, encrypted with `key`.
inline bool writeEncryptedArchive(const std::string& path, const std::vector<std::string>& entries,
                                  const std::string& key) {
  const std::string plain = path + ".plain";
  bool ok = writeStore("archive", plain, entries) && encrypt(plain, path, key);
  std::remove(plain.c_str());
  return ok;
}

}  // namespace legacy_fixtures
