/*
 * Tests ReadPageState, which reads the head tag of a stored file and returns the placeholder kind
 * named by its filetype attribute. It returns Page for anything else and None when the file cannot
 * be opened.
 */
#include "site/page_state.h"

#include <string>

#include "site/tests/site_fixture.h"

namespace {

using PageStateTest = SiteFixture;

TEST_F(PageStateTest, States) {
  // The value must be lowercase and one of five words, and the Substitute state is read from the
  // spelling substitude. Quotes may be double, single or left out.
  struct Case {
    const char* text;
    PageState state;
  } cases[] = {
      {"<head filetype=\"substitude\">\n</head>", PageState::Substitute},
      {"<head filetype=\"missing\">\n</head>", PageState::Missing},
      {"<head filetype=\"filtered\">\n</head>", PageState::Filtered},
      {"<head filetype=\"redirect\">\n</head>", PageState::Redirect},
      {"<head filetype=\"available\">\n</head>", PageState::Available},
      {"<HEAD FILETYPE='missing'></HEAD>", PageState::Missing},
      {"<head filetype=missing>", PageState::Missing},
      {"<html>\n<head filetype=\"available\">", PageState::Available},
      // Not one of the five values, or written in another case.
      {"<head filetype=\"research\">", PageState::Page},
      {"<head filetype=\"Missing\">", PageState::Page},
      {"<head filetype=\"substitute\">", PageState::Page},
      // A stored page.
      {"<html><head><title>x</title></head><body></body></html>", PageState::Page},
      {"", PageState::Page},
      {"plain text, no tags at all", PageState::Page},
      // The scan ends at the end of the head tag or at the body tag.
      {"<head><meta name=x></head><head filetype=\"missing\">", PageState::Page},
      {"<body><head filetype=\"missing\">", PageState::Page},
      {"<head lang=de filetype=\"filtered\">", PageState::Filtered},
  };
  for (const Case& k : cases) {
    WriteFile("p.htm", k.text);
    EXPECT_EQ(ReadPageState(dir + "p.htm"), k.state) << k.text;
  }
}

TEST_F(PageStateTest, FileThatCannotBeOpened) {
  EXPECT_EQ(ReadPageState(dir + "absent.htm"), PageState::None);
  std::filesystem::create_directories(dir + "folder");
  EXPECT_EQ(ReadPageState(dir + "folder"), PageState::None);
}

TEST_F(PageStateTest, WindowsSeparators) {
  WriteFile("a/b.htm", "<head filetype=\"missing\">");
  // A name written with backslashes still finds the file written with slashes.
  std::string name = dir + "a\\b.htm";
  EXPECT_EQ(ReadPageState(name), PageState::Missing);
}

TEST_F(PageStateTest, GivesUpAfterManyTags) {
  std::string text;
  // With 200 tags before the head tag the reader gives up and returns Page. A comment and two tags
  // before it are still within its reach.
  for (int i = 0; i < 200; ++i) text += "<p>";
  text += "<head filetype=\"missing\">";
  WriteFile("p.htm", text);
  EXPECT_EQ(ReadPageState(dir + "p.htm"), PageState::Page);
  WriteFile("q.htm", "<!-- a comment -->\n<p><p><head filetype=\"missing\">");
  EXPECT_EQ(ReadPageState(dir + "q.htm"), PageState::Missing);
}

}  // namespace
