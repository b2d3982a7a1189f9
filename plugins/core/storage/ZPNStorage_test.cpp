/*
 * Drives the storage feature through a real engine that runs on a bundle and a sandbox in
 * temporary folders. A test first places its legacy files or changes the bundle, then calls
 * start(), since both the import and the settings belong to the start. Calls go through the class
 * table by name, and asynchronous answers are collected by an observer once the main queue is
 * idle. stop() followed by start() stands for a restart of the app and forces the store to be read
 * from disk. state() sums up items and leftover files in one line.
 */
#include "plugins/core/storage/ZPNStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/engine/CoreRegistration.h"
#include "platform/core/engine/QLRCore.h"
#include "platform/core/engine/QLRCoreApp.h"
#include "platform/core/engine/QLRCoreObserver.h"
#include "platform/core/storage/QLRStorage.h"
#include "platform/core/storage/StorageManager.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runtime/ClassTable.h"
#include "platform/testing/MainQueueFixture.h"
#include "platform/testing/TempDir.h"
#include "plugins/core/storage/testdata/LegacyFixtures.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
using legacy_fixtures::kKey;

// Keeps every callback in order of arrival, so a test can see a missing or a second answer as well
// as a wrong one.
class RecordingObserver : public QLRCoreObserver {
 public:
  void frameDidReceiveCallback(const QLRCoreAppFrame&, const std::string& callbackId,
                               const std::string& resultJSON) override {
    // Id and result are joined by one space, so an answer to a call without an id starts with that
    // space.
    answers.push_back(callbackId + " " + resultJSON);
  }
  std::vector<std::string> answers;
};

// "(nothing)" marks a call that gave no answer, distinct from "null", which is an answer.
std::string text(const ZPSyncResult& result) { return result ? *result : "(nothing)"; }

// Compared as literal text, so the order of the fields matters too.
const std::string kOK = R"({"status":1,"message":{},"keepCallback":false})";
const std::string kFailed = R"({"status":2,"message":{"code":-1,"message":"failed"},"keepCallback":false})";
}  // namespace

// Starting is left to each test and not done in SetUp, so that files can be laid out beforehand.
class ZPNStorageTest : public MainQueueFixture {
 protected:
  void SetUp() override {
    MainQueueFixture::SetUp();
    // The classes are registered before any start, because features.json names ZPNStorage only as
    // text.
    registerCoreClasses(ClassTable::shared());
    registerZPNStorage(ClassTable::shared());
    // Open stores and log lines are shared by the whole process; clearing them keeps one test's
    // items and messages out of the next.
    StorageManager::TEST_reset();
    SystemLog::clear();
    writeBundle(kKey);
    // The data folder has to exist now, since legacy files are put there before the engine has
    // run.
    fs::create_directories(dataPath());
  }

  void TearDown() override {
    // The engine stops before the base fixture is torn down, because stop() still runs the main
    // queue.
    stop();
    QLRCore::TEST_setLaunchArguments(std::nullopt);
    MainQueueFixture::TearDown();
  }

  // Without a key the setting is left out altogether, which is the "no key configured" case. A
  // bundle rewritten while the engine runs is meant for the next start.
  void writeBundle(std::optional<std::string> key) {
    json settings = json::object();
    if (key) settings["legacyStorageKey"] = *key;
    writeFileAtomically(bundle.file("app.json"), R"({"id": "StoreTest"})");
    writeFileAtomically(bundle.file("features.json"), R"({"Storage": {"class": "ZPNStorage", "autostart": true}})");
    writeFileAtomically(bundle.file("settings.json"), settings.dump());
  }

  // Repeats the layout the engine derives from the sandbox and the app id "StoreTest". If either
  // changes, the legacy files would land where the import does not look.
  std::string dataPath() const { return sandbox.path() + "/Library/apps/StoreTest/data"; }
  std::string dataFile(const std::string& name) const { return dataPath() + "/" + name; }

  // Starts the engine and makes the page's storage object, as a page's first call does.
  void start() {
    // The launch arguments come before the engine is initialised, and the observer before it is
    // started, so no early callback is missed. A failing ASSERT in here leaves this helper, not
    // the calling test.
    QLRCore::TEST_setLaunchArguments(QLRCoreLaunchArguments{bundle.path(), sandbox.path(), std::nullopt});
    ASSERT_TRUE(QLRCore::initEngineWihtOptions(json::object(), 0, {}));
    observer = std::make_shared<RecordingObserver>();
    QLRCore::Instance()->setObserver(observer);
    QLRCore::Instance()->start();
    auto app = QLRCore::Instance()->appManager().getFirstApp();
    ASSERT_TRUE(app);
    // The cast gives null for a plugin of another class, which the next line reports.
    storage = std::dynamic_pointer_cast<ZPNStorage>(app->pluginFor(app->openFrame("main"), "Storage"));
    ASSERT_TRUE(storage);
  }

  // Closes the engine and forgets the open stores, so the next start reads them from disk.
  void stop() {
    // The fixture lets go of its storage object before the engine is destroyed; the queue is
    // drained last, so leftover work does not run into the next start.
    storage.reset();
    QLRCore::destoryEngine();
    StorageManager::TEST_reset();
    runUntilIdle();
  }

  // Sends through the class table, as the core does.
  std::string sync(const std::string& action, json args) {
    // The outer optional tells whether the table had such a method, the inner one whether the
    // method answered; the two give different texts.
    auto answer = sendMessage<ZPSyncResult, const ZPMethod&>(*storage, action + ":", ZPMethod{std::move(args), "main"});
    if (!answer) return "(no such action)";
    return text(*answer);
  }

  std::vector<std::string> async(const std::string& action, json args) {
    // Earlier answers are dropped first, so the returned list belongs to this call alone.
    observer->answers.clear();
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // template parameters.
    EXPECT_TRUE((sendMessage<void, const ZPMethod&>(*storage, action + ":", ZPMethod{std::move(args), "main"})));
    // Answers may arrive through the main queue, so it has to run dry before they are read.
    runUntilIdle();
    return observer->answers;
  }

  // Every item as "key=value" in key order, then the data folder's files other than the store.
  std::string state() {
    // With two items and one leftover file the result reads "a=1 b=2 | egarotsn"; with neither it
    // is just "|".
    std::string out;
    auto keys = StorageManager::storageWithDomain("StoreTest")->getAllKeys().value_or(std::vector<std::string>{});
    // The store lists keys in the order they were added, so sorting gives a text that does not
    // depend on the order of import.
    std::sort(keys.begin(), keys.end());
    for (const auto& key : keys)
      out += key + "=" + StorageManager::storageWithDomain("StoreTest")->getItem(key).value_or("?") + " ";
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dataPath())) {
      auto name = entry.path().filename().string();
      // rfind with position 0 matches at the start of the name only, so this leaves out the
      // store's own files, such as "localStorage_StoreTest.sqlite".
      if (name.rfind("localStorage_", 0) != 0) files.push_back(name);
    }
    // A directory is listed in no particular order, hence the sort.
    std::sort(files.begin(), files.end());
    out += "|";
    for (const auto& name : files) out += " " + name;
    return out;
  }

  TempDir bundle, sandbox, work;
  std::shared_ptr<RecordingObserver> observer;
  std::shared_ptr<ZPNStorage> storage;
};

TEST_F(ZPNStorageTest, SynchronousActionsAnswerAsPagesExpect) {
  start();
  EXPECT_EQ(storage->domain(), "StoreTest");
  struct Step {
    const char* action;
    json args;
    std::string answer;
  };
  // The steps share one store and build on each other. The length of 4 comes from "a", "b",
  // "empty" and "nullish"; the refused writes for "n" and 1 add nothing. A step inserted in the
  // middle can shift the lengths and indexes expected after it.
  const Step steps[] = {
      {"setItem", {"a", "abc"}, "true"},
      {"getItem", {"a"}, "string:abc"},
      {"getItem", {"missing"}, "null:"},
      {"getItem", {5}, "null:"},
      {"getItem", json::array(), "null:"},
      {"setItem", {"n", 5}, "false"},
      {"setItem", {"b", true}, "false"},
      {"setItem", {1, "x"}, "false"},
      {"setItem", {"only a key"}, "false"},
      {"getItem", {"n"}, "null:"},
      {"setItem", {"b", "two"}, "true"},
      {"setItem", {"empty", ""}, "true"},
      {"getItem", {"empty"}, "string:"},
      {"setItem", {"nullish", "null:"}, "true"},
      {"getItem", {"nullish"}, "string:null:"},
      {"getLength", json::array(), "4"},
      {"key", {0}, "\"a\""},
      {"key", {3}, "\"nullish\""},
      {"key", {4}, "null"},
      {"key", {-1}, "null"},
      {"key", {true}, "\"b\""},  // booleans read as numbers
      {"key", {1.9}, "\"b\""},
      {"key", json::array(), "\"a\""},
      {"SyncexecMethod", {"key", json::array()}, "\"a\""},
      {"SyncexecMethod", {"getItem", {"b"}}, "string:two"},
      {"SyncexecMethod", {"getLength"}, "4"},
      {"SyncexecMethod", {"nothing", json::array()}, "(nothing)"},
      {"SyncexecMethod", {"getItemAsync", {"cb", "a"}}, "(nothing)"},  // not a synchronous sub-action
      {"SyncexecMethod", {5, json::array()}, "(nothing)"},
      {"getAllKeys", json::array(), R"(["a","b","empty","nullish"])"},
      {"removeItem", {"a"}, "true"},
      {"removeItem", {3}, "false"},
      {"getItem", {"a"}, "null:"},
      {"getItem", json(), "(nothing)"},  // no argument array at all
      {"setItem", json(), "(nothing)"},
      {"key", json(), "(nothing)"},
      {"clear", json::array(), "true"},
      {"getLength", json::array(), "0"},
      {"getAllKeys", json::array(), "[]"},
  };
  for (const auto& step : steps) EXPECT_EQ(sync(step.action, step.args), step.answer) << step.action << " " << step.args;
}

TEST_F(ZPNStorageTest, AsynchronousActionsAnswerExactlyOnce) {
  start();
  struct Step {
    const char* action;
    json args;
    std::vector<std::string> answers;
  };
  // Whole lists are compared, so no answer or two answers fail as surely as a wrong one. The c9
  // step checks that the refused writes c6 to c8 left "v" in place, and c11 that a stored "null:"
  // is reported as failed.
  const Step steps[] = {
      {"setItemAsync", {"c1", "k", "v"}, {"c1 " + kOK}},
      {"getItemAsync", {"c2", "k"}, {R"(c2 {"status":1,"message":{"data":"v"},"keepCallback":false})"}},
      {"getItemAsync", {"c3", "missing"}, {"c3 " + kFailed}},
      {"getItemAsync", {"c4"}, {"c4 " + kFailed}},
      {"getItemAsync", json(), {" " + kFailed}},
      {"getItemAsync", {"c5", 7}, {"c5 " + kFailed}},
      {"setItemAsync", {"c6", "k", 5}, {"c6 " + kFailed}},
      {"setItemAsync", {"c7", "k", false}, {"c7 " + kFailed}},
      {"setItemAsync", {"c8", "k"}, {"c8 " + kFailed}},
      {"getItemAsync", {"c9", "k"}, {R"(c9 {"status":1,"message":{"data":"v"},"keepCallback":false})"}},
      {"setItemAsync", {"c10", "nullish", "null:"}, {"c10 " + kOK}},
      {"getItemAsync", {"c11", "nullish"}, {"c11 " + kFailed}},
      {"getAllKeysAsync", {"c12"}, {R"(c12 {"status":1,"message":{"keys":["k","nullish"]},"keepCallback":false})"}},
      {"removeItemAsync", {"c13", 4}, {"c13 " + kFailed}},
      {"removeItemAsync", {"c14"}, {"c14 " + kFailed}},
      {"removeItemAsync", {"c15", "k"}, {"c15 " + kOK}},
      {"getItemAsync", {42, "nullish"}, {"42 " + kFailed}},  // a numeric callback id is answered as given
      {"clearAsync", {"c16"}, {"c16 " + kOK}},
      {"getAllKeysAsync", {"c17"}, {R"(c17 {"status":1,"message":{"keys":[]},"keepCallback":false})"}},
  };
  for (const auto& step : steps) EXPECT_EQ(async(step.action, step.args), step.answers) << step.action << " " << step.args;
  // Asked synchronously, the store is empty as well: both kinds of action work on the same one.
  EXPECT_EQ(sync("getLength", json::array()), "0");
}

TEST_F(ZPNStorageTest, ArgumentsOfAnyShapeAreAnsweredWithoutThrowing) {
  start();
  ASSERT_EQ(sync("setItem", {"k", "v"}), "true");
  // Null, a bare text, an object, an array of nulls and an array of other wrong types: each passes
  // a different number of the checks before it is refused.
  const json shapes[] = {json(), json("text"), json{{"a", 1}}, json::array({nullptr, nullptr, nullptr}),
                         json::array({json::array(), json::object(), 1.5})};
  for (const auto& args : shapes) {
    // "clear" is missing from this list and "clearAsync" from the next, as either would remove the
    // item that is checked after the loops.
    for (const char* action : {"SyncexecMethod", "getLength", "getItem", "setItem", "removeItem", "key", "getAllKeys"})
      EXPECT_NO_THROW(sync(action, args)) << action << " " << args;
    for (const char* action : {"getItemAsync", "setItemAsync", "removeItemAsync", "getAllKeysAsync"})
      EXPECT_EQ(async(action, args).size(), 1u) << action << " " << args;
  }
  EXPECT_EQ(sync("getItem", {"k"}), "string:v");
  EXPECT_EQ(async("clearAsync", json()).size(), 1u);
}

// stop() also drops the open stores, so the second start can find the items only on disk. The key
// order proves that they come back as they were added, with "greeting" ahead of "colour".
TEST_F(ZPNStorageTest, ItemsSurviveARestart) {
  start();
  ASSERT_EQ(sync("setItem", {"greeting", "hello"}), "true");
  ASSERT_EQ(async("setItemAsync", {"c1", "colour", "teal"}), std::vector<std::string>{"c1 " + kOK});
  stop();
  start();
  EXPECT_EQ(sync("getItem", {"greeting"}), "string:hello");
  EXPECT_EQ(sync("getAllKeys", json::array()), R"(["greeting","colour"])");
}

// Shows how failure differs from emptiness: the key list is null and not [], and its asynchronous
// form fails, while length and getItem answer as for an empty store.
TEST_F(ZPNStorageTest, AStoreThatCannotOpenAnswersEveryCall) {
  // The store's file is taken by a folder, so every read and write fails.
  fs::create_directories(dataFile("localStorage_StoreTest.sqlite"));
  start();
  EXPECT_NO_THROW({
    EXPECT_EQ(sync("setItem", {"a", "b"}), "false");
    EXPECT_EQ(sync("getItem", {"a"}), "null:");
    EXPECT_EQ(sync("getLength", json::array()), "0");
    EXPECT_EQ(sync("key", {0}), "null");
    EXPECT_EQ(sync("getAllKeys", json::array()), "null");
    EXPECT_EQ(async("setItemAsync", {"c1", "a", "b"}), std::vector<std::string>{"c1 " + kFailed});
    EXPECT_EQ(async("getAllKeysAsync", {"c2"}), std::vector<std::string>{"c2 " + kFailed});
  });
}

// ---- legacy stores ------------------------------------------------------------------------

TEST_F(ZPNStorageTest, ImportsEachKindOfLegacyFileOnceAndDeletesIt) {
  struct Case {
    const char* kind;
    const char* file;
  };
  // The three cases share one sandbox, so each ends by clearing the store; otherwise the items of
  // one would show up in the state of the next.
  for (auto [kind, file] : {Case{"xml", "storage.plist"}, Case{"binary", "storage.plist"}, Case{"egarotsn", "egarotsn"}}) {
    SCOPED_TRACE(kind);
    const std::vector<std::string> entries = {"greeting=hello", "colour=teal", "count=#3", "empty="};
    if (std::string(kind) == "egarotsn")
      ASSERT_TRUE(legacy_fixtures::writeEncryptedArchive(dataFile(file), entries, kKey));
    else
      ASSERT_TRUE(legacy_fixtures::writeStore(kind, dataFile(file), entries));
    start();
    // Each entry's key is the item's key and its text the value; the number is skipped.
    EXPECT_EQ(state(), "colour=teal empty= greeting=hello |");
    EXPECT_EQ(sync("getItem", {"greeting"}), "string:hello");
    EXPECT_EQ(sync("setItem", {"greeting", "changed"}), "true");
    stop();
    start();  // the page's change is not undone by a second import
    EXPECT_EQ(state(), "colour=teal empty= greeting=changed |");
    EXPECT_EQ(sync("clear", json::array()), "true");
    stop();
  }
}

// The property list is taken first and the archive stays in the folder until the second start,
// which the text after "|" shows.
TEST_F(ZPNStorageTest, BothLegacyFilesAreImportedOverTwoStarts) {
  ASSERT_TRUE(legacy_fixtures::writeStore("binary", dataFile("storage.plist"), {"fromPlist=p"}));
  ASSERT_TRUE(legacy_fixtures::writeEncryptedArchive(dataFile("egarotsn"), {"fromArchive=a"}, kKey));
  start();
  // The page's storage object was made after the start; it must not import the second file.
  auto app = QLRCore::Instance()->appManager().getFirstApp();
  // The returned object is not needed: making it is what could set off a second import.
  app->pluginFor(app->openFrame("other"), "Storage");
  EXPECT_EQ(state(), "fromPlist=p | egarotsn");
  stop();
  start();
  EXPECT_EQ(state(), "fromArchive=a fromPlist=p |");
}

TEST_F(ZPNStorageTest, ALegacyFileThatCannotBeImportedIsKeptAside) {
  const std::string garbage = "not a property list";
  struct Case {
    const char* name;
    const char* file;
    bool keyConfigured;
  };
  // Each case breaks the import at a different stage, yet all must end alike: no items, the file
  // under its ".bad" name and a store that works.
  for (auto [name, file, keyConfigured] :
       {Case{"wrong key", "egarotsn", true}, Case{"no key configured", "egarotsn", false},
        Case{"decrypts to no archive", "egarotsn", true}, Case{"garbage property list", "storage.plist", true},
        Case{"property list of a list", "storage.plist", true}}) {
    SCOPED_TRACE(name);
    const std::string n = name, path = dataFile(file);
    // Written before start(), so the new engine finds the key, or its absence, in the settings.
    writeBundle(keyConfigured ? std::optional<std::string>(kKey) : std::nullopt);
    if (n == "wrong key" || n == "no key configured") {
      // The case without a key encrypts with the right one, so the missing setting is the sole
      // cause of the failure.
      ASSERT_TRUE(legacy_fixtures::writeEncryptedArchive(path, {"a=b"}, n == "wrong key" ? "anotherlegacykey" : kKey));
    } else if (n == "decrypts to no archive") {
      // The plain file is made in a folder of its own, where neither the import nor state() comes
      // across it.
      ASSERT_TRUE(legacy_fixtures::writeStore("xml", work.file("plain.plist"), {"a=b"}));
      ASSERT_TRUE(legacy_fixtures::encrypt(work.file("plain.plist"), path, kKey));
    } else if (n == "garbage property list") {
      ASSERT_TRUE(writeFileAtomically(path, garbage));
    } else {
      ASSERT_TRUE(writeFileAtomically(path, R"(<?xml version="1.0"?><plist version="1.0"><array/></plist>)"));
    }
    const auto original = readFileBytes(path);
    start();
    EXPECT_EQ(state(), std::string("| ") + file + ".bad");
    EXPECT_EQ(readFileBytes(path + ".bad"), original);  // nothing lost
    EXPECT_EQ(sync("setItem", {"after", "start"}), "true");  // the start went on
    // Setting a file aside writes to the log; the archive's key must not appear in any line.
    for (const auto& line : SystemLog::lines()) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    EXPECT_EQ(sync("clear", json::array()), "true");
    stop();
    // Removed so that the next case using the same file gets ".bad" again and not ".bad.1".
    fs::remove(path + ".bad");
  }
}

// Neither text is a property list, so the second file has to be set aside while the first name is
// taken. It moves on to ".bad.1", and its bytes prove which file went there.
TEST_F(ZPNStorageTest, AnEarlierFileKeptAsideIsNotOverwritten) {
  ASSERT_TRUE(writeFileAtomically(dataFile("storage.plist.bad"), std::string("first")));
  ASSERT_TRUE(writeFileAtomically(dataFile("storage.plist"), std::string("second")));
  start();
  EXPECT_EQ(state(), "| storage.plist.bad storage.plist.bad.1");
  EXPECT_EQ(readFileBytes(dataFile("storage.plist.bad.1")), (std::vector<uint8_t>{'s', 'e', 'c', 'o', 'n', 'd'}));
}

TEST_F(ZPNStorageTest, TheArchiveKeyIsTheBundleSetting) {
  start();
  EXPECT_EQ(storage->getAESKey(), std::optional<std::string>(kKey));
  EXPECT_EQ(storage->getStorageFilePath(), dataFile("egarotsn"));
  // The engine is stopped before the bundle is rewritten; start() then gives a new storage object
  // that sees the settings without the key.
  stop();
  writeBundle(std::nullopt);
  start();
  EXPECT_EQ(storage->getAESKey(), std::nullopt);
}
