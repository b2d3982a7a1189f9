/*
 * Checks lookups by path, including uppercase extensions, dotted directories and hidden files, and
 * one by bare extension.
 */
#include "platform/foundation/NSMIMEType.h"

#include <gtest/gtest.h>

TEST(NSMIMETypeTest, TypesByExtension) {
  struct Case {
    const char* path;
    const char* type;  // "" for none
  } cases[] = {{"/a/b.png", "image/png"}, {"/a/B.JPG", "image/jpeg"}, {"x.txt", "text/plain"},
               {"v.mp4", "video/mp4"},    {"/a/b.unknownext", ""},     {"/a/noext", ""},
               {"/a.dir/noext", ""},      {"/a/.hidden", ""},          {"m.mov", "video/quicktime"}};
  // An absent type becomes "", so a single comparison covers both found and missing types.
  for (const auto& c : cases) EXPECT_EQ(NSMIMEType::typeForPath(c.path).value_or(""), c.type) << c.path;
  EXPECT_EQ(NSMIMEType::typeForExtension(".PDF").value_or(""), "application/pdf");
}
