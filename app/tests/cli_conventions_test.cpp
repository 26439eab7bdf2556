// The help forms of orvalis-cli print the usage and touch nothing: no word
// of a help request is taken for a folder or an address.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cli.h"

namespace {

namespace fs = std::filesystem;

TEST(CliConventionsTest, HelpFormsPrintTheUsageAndMakeNoFolder) {
  const fs::path dir = fs::temp_directory_path() / ("orvalis_cli_help_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  setenv("ORVALIS_CONFIG_DIR", (fs::temp_directory_path() / ("orvalis_cli_help_cfg_" + std::to_string(getpid()))).c_str(), 1);
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  const std::vector<std::vector<std::string>> cases = {
      {"help"},           {"--help"},          {"-h"},           {"help", "crawl"},
      {"crawl", "help"},  {"crawl", "--help"}, {"mirror", "-h"}, {"mirror", "http://x.invalid/", "help", "--help"},
      {"export", "help"}, {"import", "--help"}, {"tree", "--help"},
  };
  for (const auto& args : cases) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    FILE* out = std::tmpfile();
    EXPECT_EQ(RunCli(args, out, out, false), kCliOk) << line;
    std::rewind(out);
    char buf[64] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, out);
    std::fclose(out);
    EXPECT_EQ(std::string(buf, n).rfind("Orvalis", 0), 0u) << line;
    EXPECT_TRUE(fs::is_empty(dir)) << line << ": " << fs::directory_iterator(dir)->path();
  }
  FILE* out = std::tmpfile();
  EXPECT_EQ(RunCli({"--version"}, out, out, false), kCliOk);
  // "--opt=value" reads like "--opt value": a bad value is refused, a good
  // one taken.
  EXPECT_EQ(RunCli({"crawl", (dir / "p").string(), "--mode=9"}, out, out, false), kCliBadArguments);
  EXPECT_FALSE(fs::exists(dir / "p"));
  EXPECT_EQ(RunCli({"crawl", (dir / "p").string(), "--mode=3", "--no-run"}, out, out, false), kCliOk);
  EXPECT_TRUE(fs::exists(dir / "p" / "p.orx"));
  std::fclose(out);
  fs::current_path(before);
  fs::remove_all(dir);
  fs::remove_all(fs::temp_directory_path() / ("orvalis_cli_help_cfg_" + std::to_string(getpid())));
}

}  // namespace
