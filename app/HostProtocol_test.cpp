// Runs the app binary on call files, as the demo does, and compares the lines it prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/testing/HostRunner.h"
#include "platform/testing/OutsidePaths.h"
#include "platform/testing/TempDir.h"
#include "plugins/core/storage/testdata/LegacyFixtures.h"

namespace fs = std::filesystem;
using nlohmann::json;
using legacy_fixtures::quoted;
using Lines = std::vector<std::string>;

namespace {
// VEXO_SOURCE_DIR has to be a string literal macro, since the path is joined by literal
// concatenation at compile time.
const std::string kSample = VEXO_SOURCE_DIR "/samples/VXSample";

// Runs the app on `sandbox` with `calls`; answers what it printed, line by line.
Lines runApp(const std::string& sandbox, const Lines& calls, const std::string& bundle = kSample) {
  // This check does not stop the test, so the printed lines are still compared after a bad exit.
  auto result = runHost(sandbox, calls, bundle);
  EXPECT_EQ(result.exitCode, 0);
  return result.lines;
}

std::string call(const std::string& action, const json& args, bool sync, const std::string& page = "main") {
  json line = {{"page", page}, {"feature", "Storage"}, {"action", action}, {"sync", sync}};
  // A null leaves "args" out of the line, unlike the empty array that syncCall sends by default;
  // the storage test uses it for a call without arguments.
  if (!args.is_null()) line["args"] = args;
  return line.dump();
}
std::string syncCall(const std::string& action, const json& args = json::array()) { return call(action, args, true); }
// The first element of args is the callback id, for instance c1, which the answer line repeats.
std::string asyncCall(const std::string& action, const json& args) { return call(action, args, false); }

// What the host prints for a synchronous answer and for a callback.
std::string syncAnswer(const std::optional<std::string>& text) {
  // An empty optional becomes a bare JSON null, while the text null stays a quoted string. The
  // tests tell the two apart: key(-1) gives the text, an unknown SyncexecMethod name the bare
  // null.
  return json{{"page", "main"}, {"sync", text ? json(*text) : json(nullptr)}}.dump();
}
// Put together by hand because json would sort the keys, while the host prints page, callback,
// status, message and keepCallback in that order. The rest argument must be finished JSON members
// without outer commas.
std::string callback(const std::string& id, const std::string& rest) {
  return R"({"page":"main","callback":")" + id + "\"," + rest + R"(,"keepCallback":false})";
}
// The message goes in as raw JSON, so it must be valid already; the default is the empty object of
// calls that return no data.
std::string ok(const std::string& id, const std::string& message = "{}") {
  return callback(id, R"("status":1,"message":)" + message);
}
std::string failed(const std::string& id) {
  return callback(id, R"("status":2,"message":{"code":-1,"message":"failed"})");
}

// One call line and the lines it should cause; an empty out means that the host stays silent.
struct Exchange {
  std::string in;
  Lines out;
};

// Runs the exchanges in one start and expects each call's lines, in order.
void expectExchanges(const std::string& sandbox, const std::vector<Exchange>& exchanges,
                     const std::string& bundle = kSample) {
  // All answers go into one flat list, so the comparison also catches extra, missing and reordered
  // lines, though a mismatch is not tied to its exchange.
  Lines calls, expected;
  for (const auto& e : exchanges) {
    calls.push_back(e.in);
    expected.insert(expected.end(), e.out.begin(), e.out.end());
  }
  EXPECT_EQ(runApp(sandbox, calls, bundle), expected);
}

std::string sampleKey() {
  // An unreadable file and an absent entry both give an empty key, so a caller has to check the
  // size before relying on it.
  auto bytes = readFileBytes(kSample + "/settings.json");
  if (!bytes) return {};
  return json::parse(bytes->begin(), bytes->end()).value("legacyStorageKey", "");
}

// The data folder's files other than the store itself.
std::string legacyFiles(const std::string& dataPath) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dataPath)) {
    auto name = entry.path().filename().string();
    // Searching backwards from position 0 can match only at the start of the name, which makes
    // this a prefix test.
    if (name.rfind("localStorage_", 0) != 0) names.push_back(name);
  }
  // Directory order is unspecified, so the names are sorted to give one comparable text.
  std::sort(names.begin(), names.end());
  std::string out;
  // Names are joined by single spaces, so an empty result means that no legacy file is left.
  for (const auto& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}
}  // namespace

// Gives each test a new sandbox with the app's data folder in place before the start, so that
// legacy files can be put there first. The path has to match the folder that the app uses for the
// VXSample bundle.
class HostProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dataPath()); }
  std::string dataPath() const { return sandbox.path() + "/Library/apps/VXSample/data"; }
  std::string dataFile(const std::string& name) const { return dataPath() + "/" + name; }

  // The work folder holds what must stay out of the app's sandbox, such as an altered copy of the
  // bundle.
  TempDir sandbox, work;
};

// ---- general lines ---------------------------------------------------------------------------

TEST_F(HostProtocolTest, BadLinesAreAnsweredWithAnErrorAndTheRunGoesOn) {
  // The unknown line is echoed as it was written, with the space after its colon, and not as
  // reprinted JSON. The number 1 does not pass for a boolean in "sync". The closing getLength
  // shows that the host still serves calls after all these errors.
  expectExchanges(sandbox.path(), {
      {"not json", {R"({"error":"not a JSON object: not json"})"}},
      {"[1, 2]", {R"({"error":"not a JSON object: [1, 2]"})"}},
      {R"({"page": 5, "feature": "Storage", "action": "getItem"})", {R"({"error":"a page call needs a text \"page\""})"}},
      {R"({"page": "main", "feature": 3, "action": "getItem"})", {R"({"error":"a page call needs a text \"feature\""})"}},
      {R"({"page": "main", "feature": "Storage", "action": []})", {R"({"error":"a page call needs a text \"action\""})"}},
      {R"({"page": "main", "feature": "Storage", "action": "getItem", "args": "a"})",
       {R"({"error":"\"args\" must be an array"})"}},
      {R"({"page": "main", "feature": "Storage", "action": "getItem", "args": [], "sync": 1})",
       {R"({"error":"\"sync\" must be true or false"})"}},
      {R"({"page": "main", "feature": "Nothing", "action": "getItem", "args": [], "sync": true})",
       {R"({"error":"unknown feature: Nothing"})"}},
      {R"({"page": "main", "feature": "Storage", "action": "nothing", "args": [], "sync": true})",
       {R"({"error":"unknown action: Storage.nothing"})"}},
      {R"({"event": "x"})", {R"({"error":"\"event\" takes an event number"})"}},
      {R"({"event": 99})", {R"({"error":"no system callback delivers event 99"})"}},
      {R"({"advance": -1})", {R"({"error":"\"advance\" takes a number of seconds"})"}},
      {R"({"close": 5})", {R"({"error":"\"close\" takes a page id"})"}},
      {R"({"close": "nowhere"})", {R"({"error":"unknown page: nowhere"})"}},
      {R"({"something": true})", {R"({"error":"unknown line: {\"something\": true}"})"}},
      {syncCall("getLength"), {syncAnswer("0")}},
  });
}

// The music library's line prints nothing when it is right and an error when it is not.
TEST_F(HostProtocolTest, TheMusicLineFillsTheLibraryQuietly) {
  // A song without a url is accepted, but a bare text in "pick" is refused because titles come as
  // an array. The closing getLength shows that calls are still served after the refusal.
  expectExchanges(sandbox.path(), {
      {R"({"music": {"add": [{"title": "Song", "url": "file:///m/song.m4a"}, {"title": "Bare"}]}})", {}},
      {R"({"music": {"pick": ["Song"]}})", {}},
      {R"({"music": {"cancel": true}})", {}},
      {R"({"music": {"pick": "Song"}})",
       {R"({"error":"\"music\" takes {\"add\": [{\"title\": ..., \"url\": ...}]}, {\"pick\": [titles]} or {\"cancel\": true}"})"}},
      {syncCall("getLength"), {syncAnswer("0")}},
  });
}

// An interactive writer waits for each answer before it writes the next line: the host must
// write out its answers when it is about to wait for input (a lost flush hangs this test).
TEST_F(HostProtocolTest, AnInteractiveWriterGetsEachAnswerBeforeItsNextLine) {
  // Close-on-exec keeps the child from holding spare pipe ends. If it kept toApp[1], closing the
  // parent's copy would never give it the end of its input and the test would hang. The
  // descriptors made by dup2 do not carry the flag, so they survive the exec.
  int toApp[2], fromApp[2];
  ASSERT_EQ(::pipe2(toApp, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(fromApp, O_CLOEXEC), 0);
  // Named strings keep the pointers handed to execl valid, and the child has nothing to build
  // between fork and exec.
  const std::string bundle = kSample, sandboxPath = sandbox.path();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must not return into the test runner: if execl fails, _exit ends it at once, without
  // flushing output buffers copied from the parent.
  if (child == 0) {
    ::dup2(toApp[0], STDIN_FILENO);
    ::dup2(fromApp[1], STDOUT_FILENO);
    // Keeps the app's diagnostics out of the test output; only its standard output is compared.
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDERR_FILENO);
    ::execl(VEXO_APP_BINARY, VEXO_APP_BINARY, "--bundle", bundle.c_str(), "--sandbox", sandboxPath.c_str(), "--calls",
            "-", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toApp[0]);
  ::close(fromApp[1]);
  // The parent has closed its copies of the child's ends by now. With fromApp[1] still open here,
  // the last fgets would wait forever instead of seeing the end of the output.
  FILE* answers = ::fdopen(fromApp[0], "r");
  ASSERT_NE(answers, nullptr);
  const auto exchange = [&](const std::string& line) {
    const std::string text = line + "\n";
    // This goes straight to the pipe, with no stdio buffer that could hold the line back while
    // fgets waits for its answer.
    EXPECT_EQ(::write(toApp[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // At most 511 characters are read at a time, newline included; a longer answer would come in
    // pieces and shift the exchanges after it.
    char buffer[512];
    // An app that has closed its output gives an empty answer, which fails the comparison.
    std::string answer = std::fgets(buffer, sizeof buffer, answers) ? buffer : "";
    if (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer;
  };
  EXPECT_EQ(exchange(syncCall("setItem", {"a", "abc"})), syncAnswer("true"));
  EXPECT_EQ(exchange(asyncCall("getItemAsync", {"c1", "a"})), ok("c1", R"({"data":"abc"})"));
  EXPECT_EQ(exchange(syncCall("getItem", {"a"})), syncAnswer("string:abc"));
  ::close(toApp[1]);  // the end of the input ends the app
  char rest[64];
  // Null means that the output ended with nothing printed after the third answer.
  EXPECT_EQ(std::fgets(rest, sizeof rest, answers), nullptr);
  std::fclose(answers);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code has a meaning only if the process exited by itself, so WIFEXITED is tested
  // first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(HostProtocolTest, EventsAdvanceCloseAndQuit) {
  // An event prints a sysEvent line with the object passed on, then a line with its answer. The
  // first call from p1 opens that page, so one close succeeds silently and the second finds no
  // such page.
  expectExchanges(sandbox.path(), {
      {R"({"event": 5, "url": "vexo://open?x=1", "options": {}})",
       {R"({"sysEvent":5,"object":["vexo://open?x=1",{}],"to":"class"})", R"({"event":5,"answer":true})"}},
      {R"({"event": 14, "shortcut": {"type": "t1", "title": "Title", "userInfo": {"a": 1}}})",
       {R"({"sysEvent":14,"object":{"localizedTitle":"Title","type":"t1","userInfo":{"a":1}},"to":"class"})",
        R"({"event":14,"answer":true})"}},
      {R"({"event": 21, "url": "https://example.invalid/page"})",
       {R"({"sysEvent":21,"object":{"activityType":"NSUserActivityTypeBrowsingWeb","webpageURL":"https://example.invalid/page"},"to":"class"})",
        R"({"event":21,"answer":true,"restorationHandlerCalled":true})"}},
      {R"({"advance": 1})", {}},
      {call("setItem", {"k", "v"}, true, "p1"), {R"({"page":"p1","sync":"true"})"}},
      {R"({"close": "p1"})", {}},
      {R"({"close": "p1"})", {R"({"error":"unknown page: p1"})"}},
      {R"({"quit": true})", {}},
      {syncCall("getLength"), {}},  // nothing is read after "quit"
  });
}

TEST_F(HostProtocolTest, FaultsFoundByFuzzingAreAnsweredAndTheRunEndsCleanly) {
  // One brace and 1 << 20 = 1048576 letters make 1048577 bytes, the size that the error reports
  // after the first 200 characters.
  const std::string invalid = "{" + std::string(1 << 20, 'x');
  expectExchanges(sandbox.path(), {
      // Only true quits.
      {R"({"quit": false})", {R"({"error":"\"quit\" takes true"})"}},
      {R"({"quit": 1})", {R"({"error":"\"quit\" takes true"})"}},
      // A huge invalid line is shown cut.
      {invalid, {R"({"error":"not a JSON object: )" + invalid.substr(0, 200) + R"x(... (1048577 bytes)"})x"}},
      // A folder is a script that cannot be read.
      {R"({"page": "p1", "load": "_www/js/"})", {R"({"error":"cannot read script _www/js/"})"}},
      {syncCall("getLength"), {syncAnswer("0")}},
      // An open menu keeps its plugin until the process ends, after the services it uses.
      {R"({"page": "main", "feature": "NativeUI", "action": "showMenu"})", {}},
  });
}

TEST_F(HostProtocolTest, ScriptsOutsideWhatPagesMayReadAreNotRun) {
  TempDir work;
  // If one of the paths were read, the script would print a console line instead of the error and
  // the comparison would fail. The expected error repeats the path just as the page gave it.
  OutsidePaths outside(work.path(), sandbox.path(), "outside.js", "console.log('ran');");
  std::vector<Exchange> exchanges;
  for (const auto& path : outside.pagePaths())
    exchanges.push_back({json{{"page", "p1"}, {"load", path}}.dump(), {json{{"error", "cannot read script " + path}}.dump()}});
  expectExchanges(sandbox.path(), exchanges);
}

// ---- storage -------------------------------------------------------------------------------------

TEST_F(HostProtocolTest, StorageAnswersPagesAsSpecified) {
  // A sync read puts "string:" before a stored text and answers "null:" for a missing key, so a
  // stored "null:" reads as "string:null:"; the async read fails on that same item. Numbers and
  // booleans are refused as values and leave no item behind, which is why the length is 2 after a
  // and b. As an index, true counts as 1 and gives b, while -1 and 2 lie outside 0 to 1. Keys keep
  // the order in which they were set: with a removed, b and nullish remain.
  expectExchanges(sandbox.path(), {
      {syncCall("clear"), {syncAnswer("true")}},
      {syncCall("setItem", {"a", "abc"}), {syncAnswer("true")}},
      {syncCall("getItem", {"a"}), {syncAnswer("string:abc")}},
      {syncCall("getItem", {"missing"}), {syncAnswer("null:")}},
      {syncCall("setItem", {"n", 5}), {syncAnswer("false")}},
      {syncCall("setItem", {"n", true}), {syncAnswer("false")}},
      {syncCall("getItem", {"n"}), {syncAnswer("null:")}},
      {syncCall("setItem", {"b", "two"}), {syncAnswer("true")}},
      {syncCall("getLength"), {syncAnswer("2")}},
      {syncCall("key", {0}), {syncAnswer("\"a\"")}},
      {syncCall("key", {-1}), {syncAnswer("null")}},
      {syncCall("key", {2}), {syncAnswer("null")}},
      {syncCall("key", {true}), {syncAnswer("\"b\"")}},
      {syncCall("SyncexecMethod", {"key", json::array()}), {syncAnswer("\"a\"")}},
      {syncCall("SyncexecMethod", {"getItem", {"b"}}), {syncAnswer("string:two")}},
      {syncCall("SyncexecMethod", {"nothing", json::array()}), {syncAnswer(std::nullopt)}},
      {syncCall("getAllKeys"), {syncAnswer(R"(["a","b"])")}},
      {syncCall("removeItem", {3}), {syncAnswer("false")}},
      {call("getItem", json(), true), {syncAnswer(std::nullopt)}},  // no argument array
      {asyncCall("setItemAsync", {"c1", "nullish", "null:"}), {ok("c1")}},
      {syncCall("getItem", {"nullish"}), {syncAnswer("string:null:")}},
      {asyncCall("getItemAsync", {"c2", "nullish"}), {failed("c2")}},
      {asyncCall("getItemAsync", {"c3"}), {failed("c3")}},
      {asyncCall("getItemAsync", {"c4", "missing"}), {failed("c4")}},
      {asyncCall("setItemAsync", {"c5", "k", 5}), {failed("c5")}},
      {asyncCall("setItemAsync", {"c6", "k"}), {failed("c6")}},
      {asyncCall("getItemAsync", {"c7", "a"}), {ok("c7", R"({"data":"abc"})")}},
      {asyncCall("removeItemAsync", {"c8", 1}), {failed("c8")}},
      {asyncCall("removeItemAsync", {"c9", "a"}), {ok("c9")}},
      {asyncCall("getAllKeysAsync", {"c10"}), {ok("c10", R"({"keys":["b","nullish"]})")}},
      {asyncCall("clearAsync", {"c11"}), {ok("c11")}},
      {syncCall("getLength"), {syncAnswer("0")}},
      {asyncCall("getAllKeysAsync", {"c12"}), {ok("c12", R"({"keys":[]})")}},
  });
}

TEST_F(HostProtocolTest, ItemsSurviveARestart) {
  // Both starts share one sandbox, so the second can know the items only from disk. One is written
  // by a sync call and one by an async call, and the keys come back in the order they were set.
  expectExchanges(sandbox.path(), {
      {syncCall("setItem", {"greeting", "hello"}), {syncAnswer("true")}},
      {asyncCall("setItemAsync", {"c1", "colour", "teal"}), {ok("c1")}},
      {R"({"quit": true})", {}},
  });
  expectExchanges(sandbox.path(), {
      {syncCall("getItem", {"greeting"}), {syncAnswer("string:hello")}},
      {syncCall("getAllKeys"), {syncAnswer(R"(["greeting","colour"])")}},
      {asyncCall("getItemAsync", {"c2", "colour"}), {ok("c2", R"({"data":"teal"})")}},
  });
}

// ---- legacy stores ----------------------------------------------------------------------------

TEST_F(HostProtocolTest, LegacyPropertyListsAreImportedAndDeleted) {
  for (const char* kind : {"xml", "binary"}) {
    SCOPED_TRACE(kind);
    // Each kind needs a new sandbox; otherwise the second start would find the items imported by
    // the first.
    TempDir box;
    const std::string data = box.path() + "/Library/apps/VXSample/data";
    fs::create_directories(data);
    // The count entry does not become an item: it is absent from the keys and reads as missing.
    // The other keys come back as colour, greeting and not in the order written here.
    ASSERT_TRUE(legacy_fixtures::writeStore(kind, data + "/storage.plist", {"greeting=hello", "count=#2", "colour=teal"}));
    expectExchanges(box.path(), {
        {syncCall("getAllKeys"), {syncAnswer(R"(["colour","greeting"])")}},
        {syncCall("getItem", {"greeting"}), {syncAnswer("string:hello")}},
        {syncCall("getItem", {"count"}), {syncAnswer("null:")}},
    });
    // The items live in the store now, so the property list itself has to be gone.
    EXPECT_EQ(legacyFiles(data), "");
  }
}

TEST_F(HostProtocolTest, BothLegacyFilesAreImportedOverTwoStarts) {
  const std::string key = sampleKey();
  // Also stops the test here when the settings were not read, as the key would then be empty.
  ASSERT_EQ(key.size(), 16u);
  ASSERT_TRUE(legacy_fixtures::writeStore("xml", dataFile("storage.plist"), {"fromPlist=p"}));
  ASSERT_TRUE(legacy_fixtures::writeEncryptedArchive(dataFile("egarotsn"), {"fromArchive=a", "other=b"}, key));
  // With both files present, the first start takes only the property list and leaves the archive
  // for the next one.
  expectExchanges(sandbox.path(), {
      {syncCall("getAllKeys"), {syncAnswer(R"(["fromPlist"])")}},
      {asyncCall("getItemAsync", {"c1", "fromPlist"}), {ok("c1", R"({"data":"p"})")}},
  });
  EXPECT_EQ(legacyFiles(dataPath()), "egarotsn");
  // The archive's items are added behind the one already stored, so the earlier import is kept.
  expectExchanges(sandbox.path(), {
      {syncCall("getAllKeys"), {syncAnswer(R"(["fromPlist","fromArchive","other"])")}},
      {syncCall("getItem", {"fromArchive"}), {syncAnswer("string:a")}},
  });
  EXPECT_EQ(legacyFiles(dataPath()), "");
}

TEST_F(HostProtocolTest, LegacyFilesThatCannotBeImportedAreKeptAside) {
  const std::string key = sampleKey();
  // The sample bundle without its archive key.
  const std::string keyless = work.path() + "/bundle";
  // The change is made on a copy, so the sample that the other tests use keeps its key. The
  // settings are rewritten after the copy, which would otherwise bring the key back.
  fs::copy(kSample, keyless, fs::copy_options::recursive);
  auto settings = json::parse(readFileBytes(kSample + "/settings.json").value());
  settings.erase("legacyStorageKey");
  ASSERT_TRUE(writeFileAtomically(keyless + "/settings.json", settings.dump()));

  // The name picks how the file is made, file is the legacy name that the app looks for, and
  // bundle decides which settings it starts with.
  struct Case {
    const char* name;
    const char* file;
    std::string bundle;
  };
  for (const auto& c : {Case{"wrong key", "egarotsn", kSample}, Case{"garbage", "storage.plist", kSample},
                        Case{"no key configured", "egarotsn", keyless}}) {
    SCOPED_TRACE(c.name);
    TempDir box;
    const std::string data = box.path() + "/Library/apps/VXSample/data", path = data + "/" + c.file;
    fs::create_directories(data);
    // Garbage is a property list that breaks off. The wrong key has 16 characters, the length
    // expected of the sample's key, so length alone does not rule it out. For the missing key the
    // archive is written with the right one, so only the bundle's settings can make the import
    // fail.
    if (std::string(c.name) == "garbage")
      ASSERT_TRUE(writeFileAtomically(path, std::string("<plist><dict><key>a</key>")));
    else
      ASSERT_TRUE(legacy_fixtures::writeEncryptedArchive(path, {"a=b"}, std::string(c.name) == "wrong key" ? "otherlegacystore" : key));
    // Taken before the start, because the app moves the file.
    const auto original = readFileBytes(path);
    // A failed import must not block storage: it begins empty and still takes new items.
    expectExchanges(box.path(), {
        {syncCall("getAllKeys"), {syncAnswer("[]")}},
        {syncCall("setItem", {"after", "start"}), {syncAnswer("true")}},
    }, c.bundle);
    // The file is renamed, not deleted, and the next check shows that its bytes are unchanged.
    EXPECT_EQ(legacyFiles(data), std::string(c.file) + ".bad");
    EXPECT_EQ(readFileBytes(path + ".bad"), original);
  }
}
