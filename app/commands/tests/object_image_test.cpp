/*
 * Checks that an ObjectImage restores an object exactly, comparing the writer's bytes before the
 * edits with those after Restore(), for flat settings and for options holding a nested run object.
 */
#include "app/commands/object_image.h"

#include <gtest/gtest.h>

#include "research/text_search.h"
#include "storage/dwriter.h"
#include "storage/options.h"

namespace {

// The byte form the writer produces; equal strings mean every persisted field matches.
std::string Bytes(DObject& o) {
  DWriter w;
  return w.SaveToMemory(o);
}

TEST(ObjectImageTest, RestoreAfterSeveralEditsGivesTheObjectBackExactly) {
  DSearchSettings s;
  s.text = DString("Haus");
  s.wholeWords = true;
  s.attributeName = DString("alt");
  const std::string before = Bytes(s);
  ObjectImage image(s);
  EXPECT_GT(image.Size(), 0u);
  s.text = DString("Garten und mehr");
  s.caseSensitive = true;
  s.wholeWords = false;
  s.sourceFiles = true;
  s.attributeName = DString();
  ASSERT_TRUE(image.Restore()) << image.ErrorText().str();
  EXPECT_EQ(s.text.str(), "Haus");
  EXPECT_FALSE(s.caseSensitive);
  EXPECT_TRUE(s.wholeWords);
  EXPECT_FALSE(s.sourceFiles);
  EXPECT_EQ(s.attributeName.str(), "alt");
  // Field checks alone could miss a member; comparing the whole image also covers fields this test
  // never touched.
  EXPECT_EQ(Bytes(s), before);
}

TEST(ObjectImageTest, OptionsWithNestedObjectsComeBackByteForByte) {
  DOptions o(DString("/tmp/projekte"));
  o.userAgent = DString("Agent/1");
  o.proxyPort = 8080;
  const std::string before = Bytes(o);
  ObjectImage image(o);
  o.userAgent = DString("Anderer/2");
  o.proxyPort = 3128;
  o.useProxy = !o.useProxy;
  o.run.depth = o.run.depth + 5;
  o.projectsFolder = DString("/woanders");
  ASSERT_TRUE(image.Restore()) << image.ErrorText().str();
  EXPECT_EQ(Bytes(o), before);
  EXPECT_EQ(o.userAgent.str(), "Agent/1");
  EXPECT_EQ(o.proxyPort, 8080);
}

}  // namespace
