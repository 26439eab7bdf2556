// An exported and imported copy has no more broken links than the copy it
// came from: placeholders that no node owns (redirects, query numbers) go
// into the archive too.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "app/cli.h"
#include "web/net/tests/test_http_server.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Links of the local pages below folder (relative, without scheme) whose
// target file is missing, as "page -> link".
std::set<std::string> BrokenLinks(const fs::path& folder) {
  std::set<std::string> broken;
  const std::regex link(R"re((?:href|src)="([^"#?:]+))re", std::regex::icase);
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.path().extension() != ".htm" && e.path().extension() != ".html") continue;
    const std::string text = Read(e.path());
    for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
      const std::string target = (*it)[1].str();
      if (target.empty()) continue;
      if (!fs::exists(e.path().parent_path() / target))
        broken.insert(fs::relative(e.path(), folder).string() + " -> " + target);
    }
  }
  return broken;
}

TEST(CliExportLinksTest, ImportedCopyHasNoMoreBrokenLinksThanTheOriginal) {
  const fs::path dir = fs::temp_directory_path() / ("orvalis_export_links_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "config");
  setenv("ORVALIS_CONFIG_DIR", (dir / "config").c_str(), 1);

  TestHttpServer web;
  auto page = [&](const std::string& path, const std::string& body) {
    web.Server().Get(path, [body](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><body>" + body + "</body></html>", "text/html");
    });
  };
  page("/index.htm",
       "<a href=\"old.htm\">old</a> <a href=\"list.htm?page=2\">list</a> <a href=\"list.htm?page=3\">list3</a>"
       " <a href=\"again.htm\">again</a> <a href=\"gone.htm\">gone</a>");
  page("/new.htm", "new <a href=\"index.htm\">home</a>");
  page("/list.htm", "list");
  page("/again.htm", "new <a href=\"index.htm\">home</a>");  // the same content as new.htm
  web.Server().Get("/old.htm", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/new.htm", 302);
  });
  ASSERT_TRUE(web.Start());

  const fs::path original = dir / "site";
  FILE* null = std::fopen("/dev/null", "w");
  RunCli({"mirror", web.Url("/index.htm"), original.string()}, null, null, false);
  const fs::path archive = dir / "site.zip";
  ASSERT_EQ(RunCli({"export", original.string(), archive.string()}, null, null, false), kCliOk);
  const fs::path imported = dir / "copy";
  ASSERT_EQ(RunCli({"import", archive.string(), imported.string()}, null, null, false), kCliOk);
  std::fclose(null);

  // A target that takes no file is named as such, and nothing is unpacked.
  FILE* out = std::tmpfile();
  EXPECT_EQ(RunCli({"import", archive.string(), "/proc/orvalis-import"}, out, out, false), kCliBadArguments);
  std::rewind(out);
  char buf[2048] = {};
  const std::string text(buf, std::fread(buf, 1, sizeof buf - 1, out));
  std::fclose(out);
  EXPECT_NE(text.find("kann nicht geschrieben werden"), std::string::npos) << text;

  // The stored copy can be searched through the command line.
  {
    FILE* found = std::tmpfile();
    EXPECT_EQ(RunCli({"search", original.string(), "home"}, found, found, false), kCliOk);
    std::rewind(found);
    char text[4096] = {};
    const std::string lines(text, std::fread(text, 1, sizeof text - 1, found));
    std::fclose(found);
    // "home" is on new.htm only (again.htm, with the same content, was merged into it).
    EXPECT_NE(lines.find("1 Seiten mit Treffern"), std::string::npos) << lines;
    FILE* sink = std::tmpfile();
    EXPECT_EQ(RunCli({"search", original.string()}, sink, sink, false), kCliBadArguments);
    EXPECT_EQ(RunCli({"search", (dir / "none").string(), "x"}, sink, sink, false), kCliBadArguments);
    std::fclose(sink);
  }
  const std::set<std::string> before = BrokenLinks(original);
  const std::set<std::string> after = BrokenLinks(imported);
  for (const std::string& b : after) EXPECT_TRUE(before.count(b)) << "broken only after the import: " << b;
  EXPECT_EQ(after.size(), before.size());
  fs::remove_all(dir);
}

}  // namespace
