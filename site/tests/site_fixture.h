// A project in a fresh temporary folder, with the site writer's context, a
// message table of its own and a res table that copies from a small source
// folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/byte_stream.h"
#include "base/message_table.h"
#include "research/project_doc.h"
#include "site/res_file_table.h"
#include "site/site_context.h"
#include "site/site_messages.h"

class SiteFixture : public ::testing::Test {
 protected:
  SiteFixture() : site(doc, res, messages) {
    char pattern[] = "/tmp/orvalis_site_XXXXXX";
    const char* made = mkdtemp(pattern);
    dir = made ? made : "";
    dir += "/";
    RegisterSiteMessages(messages);
    doc.afterLoad(0);
    doc.SetPath(dir + "proj.orx");
    std::filesystem::create_directories(dir + "webres");
    for (size_t i = 0; i < res.Size(); ++i) WriteFile("webres/" + res.FileName(int32_t(i)).str(), res.FileName(int32_t(i)).str());
    res.SetSourceFolder(dir + "webres/");
  }
  ~SiteFixture() override {
    if (dir.size() > 20) std::filesystem::remove_all(dir);
  }

  // A file under the project folder ("/" separators).
  std::string Read(const std::string& relative) const {
    std::string out;
    if (!ReadWholeFile(dir + relative, out)) return "<missing file " + relative + ">";
    return out;
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(dir + relative); }
  void WriteFile(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path p(dir + relative);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string Golden(const std::string& name) {
    std::string out;
    EXPECT_TRUE(ReadWholeFile(std::string(ORVALIS_TEST_DATA) + "/" + name, out)) << name;
    return out;
  }

  std::string dir;
  C_ProjectDoc doc;
  ResFileTable res;
  DMessageTable messages;
  SiteContext site;
};
