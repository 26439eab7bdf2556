// The stored copy that the search tests read: a project over the pages in
// tests/data/search.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "research/project_doc.h"
#include "research/text_search.h"

namespace search_fixture {

inline const std::string kFixture = std::string(ORVALIS_TEST_DATA) + "/search";

// A project over the stored copy in the fixture folder: one research with
// the start page (a child for the frameset below it) and a page that
// redirects to the start page, an image node and a page never stored.
struct SearchProject {
  C_ProjectDoc doc;
  DResearch* research = nullptr;
  DLinkNode* index = nullptr;
  DLinkNode* frames = nullptr;
  DLinkNode* redirect = nullptr;
  DLinkNode* image = nullptr;

  SearchProject() {
    doc.afterLoad(0);
    doc.SetPath(kFixture + "/fixture.orx");
    research = doc.AddResearch("http://example.org/index.htm");
    const int32_t indexPage = Page("http://example.org/index.htm", "Haus am See");
    const int32_t framesPage = Page("http://example.org/frames.htm", "Rahmen");
    const int32_t left = Page("http://example.org/left.htm", "Links");
    const int32_t right = Page("http://example.org/right.htm", "Haus rechts");
    DPage* f = doc.pages.Page(framesPage);
    f->content->frameSet = std::make_unique<DFrameSet>();
    f->content->frameSet->Add(left, "links");
    f->content->frameSet->Add(right, "rechts");
    const int32_t alt = doc.FindOrAdd("http://example.org/alt.htm", 0);
    EXPECT_TRUE(doc.SetRedirect(alt, indexPage));
    index = doc.AddChild(*research, indexPage);
    frames = doc.AddChild(*index, framesPage);
    redirect = doc.AddChild(*research, alt);
    image = doc.AddChild(*research, doc.FindOrAdd("http://example.org/bilder/haus.gif", 0));
  }

  // A stored HTML page: a row with content.
  int32_t Page(const std::string& url, const std::string& title) {
    const int32_t n = doc.FindOrAdd(url, 0);
    DPage* p = doc.pages.Page(n);
    p->content = std::make_unique<DPageContent>();
    p->content->title = DString(title);
    p->flags |= kPageContent;
    return n;
  }
};

inline DSearchSettings Settings(const std::string& text, int32_t area = 0, bool wholeWords = false,
                                bool caseSensitive = false, const std::string& attribute = "") {
  DSearchSettings s;
  s.text = DString(text);
  s.area = area;
  s.wholeWords = wholeWords;
  s.caseSensitive = caseSensitive;
  s.attributeName = DString(attribute);
  return s;
}

}  // namespace search_fixture
