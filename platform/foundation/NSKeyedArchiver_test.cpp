/*
 * Checks the archiver by reading its output back with the project's own unarchiver and with
 * Python's plistlib. The first shows that values survive a round trip and that named classes need
 * permission; the second shows that the layout is not just a private agreement between writer and
 * reader. Values that cannot be archived must give an error.
 */
#include "platform/foundation/NSKeyedArchiver.h"

#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NSKeyedUnarchiver.h"
#include "platform/testing/TempDir.h"

using nlohmann::json;

namespace {

// A failure comes back as text naming the stage, so the caller's comparison fails and prints the
// reason.
std::string roundTrip(const json& value) {
  auto bytes = archivedDataWithRootObject(value);
  if (!bytes) return "archive: " + bytes.error().localizedDescription();
  auto back = unarchiveObjectWithData(bytes.value());
  if (!back) return "unarchive: " + back.error().localizedDescription();
  return back.value().dump();
}

TEST(NSKeyedArchiverTest, WhatItWritesReadsBackTheSame) {
  const json cases[] = {
      json::parse(R"({"code":"C1","expires_in":1700000000.5,"userInfo":{"nickname":"Ada","privilege":[]}})"),
      json::parse(R"([null,true,false,7,-3,2.25,"",{"$data":"aGk="},[[],{}]])"),
      json("alone"),
      json(nullptr),
      json("$null"),  // the text, not the null it names inside an archive
      json::parse(R"({"$null":"$null"})"),
  };
  // Comparing dumps works because nlohmann::json keeps object keys sorted, whatever order they
  // were decoded in.
  for (const auto& value : cases) EXPECT_EQ(roundTrip(value), value.dump()) << value.dump();
}

TEST(NSKeyedArchiverTest, CodedObjectsReadBackOnlyAsAllowedClasses) {
  const json filter = json::parse(
      R"({"$class":"Shape","Name":"box","Enabled":true,"Size":2.5,"Parts":[{"$class":"Part","Id":1}]})");
  auto bytes = archivedDataWithRootObject(filter, true);
  ASSERT_TRUE(bytes);
  auto back = unarchivedObjectOfClasses({"Shape", "Part"}, bytes.value());
  ASSERT_TRUE(back) << back.error().localizedDescription();
  EXPECT_EQ(back.value().dump(),
            R"({"$class":"Shape","Enabled":true,"Name":"box","Parts":[{"$class":"Part","Id":1}],"Size":2.5})");
  // With Shape alone allowed, decoding gets through the outer object and fails at the nested Part;
  // with the empty set it fails at Shape itself.
  for (const auto& allowed : {std::set<std::string>{"Shape"}, std::set<std::string>{}}) {
    auto refused = unarchivedObjectOfClasses(allowed, bytes.value());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, 4864);
  }
  EXPECT_FALSE(unarchiveObjectWithData(bytes.value())) << "the plain reader knows no named class";
  // Without coded objects the same value is a plain dictionary.
  EXPECT_EQ(roundTrip(filter), filter.dump());
}

TEST(NSKeyedArchiverTest, RefusesWhatCannotBeArchived) {
  json deep = "leaf";
  // 300 nested arrays exceed the encoder's depth limit of 256.
  for (int i = 0; i < 300; ++i) deep = json::array({deep});
  // The explicit length 3 keeps the NUL inside the string; without it the text would end after
  // "a".
  for (const json& value : {deep, json::parse(R"({"$data":"not base64!"})"), json(std::string("a\0b", 3))}) {
    auto bytes = archivedDataWithRootObject(value);
    ASSERT_FALSE(bytes) << value.dump().substr(0, 40);
    EXPECT_EQ(bytes.error().domain, "NSCocoaErrorDomain");
    EXPECT_EQ(bytes.error().code, 4866);
  }
}

TEST(NSKeyedArchiverTest, IsAKeyedArchiveToAnotherReader) {
  // python3's plistlib reads the binary property list on its own.
  TempDir dir;
  const std::string file = dir.file("a.plist");
  // Index 0 holds "$null", and the root's number leads the script to the dictionary, whose class,
  // key and value are again numbers into the same table.
  const auto bytes = archivedDataWithRootObject(json{{"k", "v"}}).value();
  ASSERT_TRUE(writeFileAtomically(file, bytes.data(), bytes.size()));
  const std::string script =
      "import plistlib,sys\n"
      "a=plistlib.load(open(sys.argv[1],'rb'))\n"
      "o=a['$objects']\n"
      "r=o[a['$top']['root'].data]\n"
      "c=o[r['$class'].data]\n"
      "print(a['$archiver'],o[0],c['$classname'],c['$classes'],o[r['NS.keys'][0].data],o[r['NS.objects'][0].data])\n";
  const std::string reader = dir.file("read.py"), out = dir.file("out.txt");
  ASSERT_TRUE(writeFileAtomically(reader, script));
  // Needs python3 on the command path; a script error gives a nonzero status and stops the test
  // before the output is compared.
  ASSERT_EQ(std::system(("python3 " + reader + " " + file + " > " + out).c_str()), 0);
  auto printed = readFileBytes(out).value_or(std::vector<uint8_t>{});
  EXPECT_EQ(std::string(printed.begin(), printed.end()), "NSKeyedArchiver $null NSDictionary ['NSDictionary', 'NSObject'] k v\n");
}

}  // namespace
