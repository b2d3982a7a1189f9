/*
 * Runs both readers on files that the fixture helpers write into a temporary folder, and on byte
 * strings built in place. Each result is flattened to one text, so a single comparison covers the
 * values, their types and the error code. The rejection test feeds input that fails at a different
 * stage each time, which pins all four codes to their stages.
 */
#include "plugins/core/storage/LegacyStoreReader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/testing/TempDir.h"
#include "plugins/core/storage/testdata/LegacyFixtures.h"

namespace {
using legacy_fixtures::kKey;

// A file that cannot be read becomes an empty vector, so the test fails on the outcome it compares
// and not on an empty optional.
std::vector<uint8_t> bytesOf(const std::string& path) { return readFileBytes(path).value_or(std::vector<uint8_t>{}); }

// The outcome as one short text: the dictionary, or "error <code>".
std::string outcome(const Result<nlohmann::json>& result) {
  if (!result) return "error " + std::to_string(result.error().code);
  // The JSON library keeps object keys sorted, so the expected texts list "colour" before
  // "greeting" although the fixture is given them the other way round.
  return result.value().dump();
}
}  // namespace

class LegacyStoreReaderTest : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(LegacyStoreReaderTest, ReadsPropertyListsWrittenByAnotherTool) {
  for (const char* kind : {"xml", "binary"}) {
    const std::string path = dir.file(std::string("storage-") + kind + ".plist");
    // An entry written as "count=#3" comes back as the number 3. The reader keeps such values;
    // leaving them out is up to the importer.
    ASSERT_TRUE(legacy_fixtures::writeStore(kind, path, {"greeting=hello", "colour=teal", "count=#3", "empty="}));
    EXPECT_EQ(outcome(LegacyStoreReader::readPropertyList(bytesOf(path))),
              R"({"colour":"teal","count":3,"empty":"","greeting":"hello"})")
        << kind;
  }
}

TEST_F(LegacyStoreReaderTest, ReadsAnEncryptedKeyedArchiveWrittenByAnotherTool) {
  const std::string path = dir.file("egarotsn");
  // The two escaped bytes are the UTF-8 form of é, so this entry shows that text beyond ASCII
  // survives both decryption and unarchiving.
  ASSERT_TRUE(legacy_fixtures::writeEncryptedArchive(path, {"alpha=one", "beta=two \xC3\xA9", "n=#7"}, kKey));
  EXPECT_EQ(outcome(LegacyStoreReader::readEncryptedArchive(bytesOf(path), kKey)),
            R"({"alpha":"one","beta":"two é","n":7})");
}

TEST_F(LegacyStoreReaderTest, RejectsWhatIsNotAStore) {
  const std::string archive = dir.file("archive.plain"), xml = dir.file("list.xml");
  ASSERT_TRUE(legacy_fixtures::writeStore("archive", archive, {"a=b"}));
  ASSERT_TRUE(legacy_fixtures::writeStore("xml", xml, {"a=b"}));
  const std::string garbage = "this is no property list";
  const std::vector<uint8_t> garbageBytes(garbage.begin(), garbage.end());
  // A well-formed property list whose root is an array: it gets past the parser and must give 4,
  // where the garbage gives 1.
  const std::string arrayList = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><string>a</string></array></plist>)";
  const std::vector<uint8_t> arrayBytes(arrayList.begin(), arrayList.end());

  EXPECT_EQ(outcome(LegacyStoreReader::readPropertyList(garbageBytes)), "error 1");
  EXPECT_EQ(outcome(LegacyStoreReader::readPropertyList({})), "error 1");
  EXPECT_EQ(outcome(LegacyStoreReader::readPropertyList(arrayBytes)), "error 4");

  const std::string wrongKey = dir.file("wrong-key");
  ASSERT_TRUE(legacy_fixtures::writeEncryptedArchive(wrongKey, {"a=b"}, "someotherkeyxxxx"));
  EXPECT_EQ(outcome(LegacyStoreReader::readEncryptedArchive(bytesOf(wrongKey), kKey)), "error 2");
  EXPECT_EQ(outcome(LegacyStoreReader::readEncryptedArchive(garbageBytes, kKey)), "error 2");
  // It decrypts, but is a plain property list rather than a keyed archive.
  const std::string notArchive = dir.file("not-archive");
  // The plain file is encrypted with the right key, so decryption succeeds and the failure can
  // come only from unarchiving.
  ASSERT_TRUE(legacy_fixtures::encrypt(xml, notArchive, kKey));
  EXPECT_EQ(outcome(LegacyStoreReader::readEncryptedArchive(bytesOf(notArchive), kKey)), "error 3");
  // An unencrypted archive is not taken as one.
  EXPECT_EQ(outcome(LegacyStoreReader::readEncryptedArchive(bytesOf(archive), kKey)), "error 2");
  // An archive whose root is not a dictionary.
  const std::string textArchive = dir.file("text.plain"), encryptedText = dir.file("text-archive");
  ASSERT_TRUE(legacy_fixtures::writeStore("archive-text", textArchive, {"just a text"}));
  ASSERT_TRUE(legacy_fixtures::encrypt(textArchive, encryptedText, kKey));
  EXPECT_EQ(outcome(LegacyStoreReader::readEncryptedArchive(bytesOf(encryptedText), kKey)), "error 4");
}
