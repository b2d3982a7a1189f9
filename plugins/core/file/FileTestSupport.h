#pragma once
// Test support for the file plugin: an engine on a tiny bundle ("File" is ZPFile) in a
// fresh sandbox, page calls made as a page makes them, and the answers recorded. The test's
// thread is the main thread.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/testing/PluginEngineFixture.h"
#include "platform/testing/TempDir.h"

class ZPFile;

// One answer: status 1 or 2 and the message; an error answer reads as "error N".
struct FileAnswer {
  int64_t status = 0;
  nlohmann::json message;
  int count = 0;  // answers received for the call
  std::string text() const;
};

class FileFixture : public PluginEngineFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An asynchronous call with ["cb", values] (or `args` as given), run until idle.
  FileAnswer call(const std::string& action, const nlohmann::json& values);
  FileAnswer callWithArgs(const std::string& action, const nlohmann::json& args);
  // A synchronous call; the returned script text, or "(none)".
  std::string callSync(const std::string& action, const nlohmann::json& args);

  std::shared_ptr<ZPFile> plugin() const;
  std::string doc() const;        // the app's private documents (root 2)
  std::string documents() const;  // root 3
  std::string downloads() const;  // root 4
  std::string www() const;        // root 1
  std::string dataFolder() const;
  static void writeFile(const std::string& path, const std::string& content);
  static std::string readFile(const std::string& path);

  TempDir bundle;

 private:
  int nextCallback_ = 1;
};
