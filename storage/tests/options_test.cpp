/*
 * Exercises DOptions: its defaults, the order in which its exchange writes member ids, the setters
 * that check a value, the start page helpers and the two callbacks, proxyChanged and chooseFolder.
 * Checked setters return 0 on success and a nonzero message id on refusal. A refused value leaves
 * the member untouched. The callbacks are function members, so a test installs a lambda and
 * inspects what it captured.
 */
#include "storage/options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "storage/dwriter.h"

namespace {

TEST(Options, FreshStartDefaults) {
  // The folder given to the constructor becomes projectsFolder unchanged.
  DOptions o(DString("/home/u/Documents/Orvalis"));
  EXPECT_EQ(o.viewerShows, 2);
  EXPECT_TRUE(o.switch1029);
  EXPECT_EQ(o.projectsFolder.str(), "/home/u/Documents/Orvalis");
  EXPECT_TRUE(o.autoShowPage);
  EXPECT_EQ(o.showDelay, 1);
  EXPECT_EQ(o.userAgent.str(), "Orvalis/1.1");
  // switch205 is read through a dereference, unlike the other flags.
  EXPECT_FALSE(*o.switch205);
  EXPECT_FALSE(o.useProxy);
  EXPECT_EQ(o.proxyHost.str(), "");
  EXPECT_EQ(o.proxyPort, 80);
  EXPECT_EQ(o.proxyBypass.str(), "");
  EXPECT_EQ(o.startPage.str(), "");
  EXPECT_TRUE(o.openRecentAtStart);
  EXPECT_FALSE(o.dontOpenRecent);
  EXPECT_FALSE(o.option1236);
  // The offered user agents begin with the same text as the default userAgent.
  ASSERT_EQ(o.userAgents.texts.size(), 3u);
  EXPECT_EQ(o.userAgents.texts[0].str(), "Orvalis/1.1");
  EXPECT_EQ(o.userAgents.texts[1].str(), "Mozilla/4.0 (Win95; I ;Nav)");
  EXPECT_EQ(o.userAgents.texts[2].str(), "Mozilla/4.0 (compatible; MSIE 4.01; Windows 95)");
}

TEST(Options, DefaultProjectsFolderComesFromTheDocumentsFolder) {
  // The default constructor derives the folder from the documents folder. The test needs only the
  // last component to be /Orvalis, and it skips where no such folder is found.
  DOptions o;
  std::string f = o.projectsFolder.str();
  if (f.empty()) GTEST_SKIP() << "no documents folder";
  EXPECT_EQ(f.substr(f.size() - 8), "/Orvalis");
}

TEST(Options, MembersInTheirOrder) {
  // The layout of the general options: ids in exchange order, the nested
  // run options after 1136, nothing of the offered user agents.
  DOptions o(DString("F"));
  std::string bytes = DWriter().SaveToMemory(o);
  std::vector<int> ids;
  // The root head starts right after the header's terminating zero.
  size_t p = bytes.find('\0') + 1;
  ASSERT_EQ(uint8_t(bytes[p]), 0x04);  // class 1131 = 0x046B
  ASSERT_EQ(uint8_t(bytes[p + 1]), 0x6B);
  // 18 entries: each id listed below, one of which is the nested run options object.
  EXPECT_EQ(uint8_t(bytes[p + 2]), 18);  // 17 atoms and the run options
  p += 3;
  while (p < bytes.size()) {
    int kind = uint8_t(bytes[p]) >> 6;
    // The top two bits give the kind, and the other 14 bits with the next byte give the id: 04 6B
    // gives 4 * 256 + 107 = 1131.
    int id = (uint8_t(bytes[p]) & 0x3F) * 256 + uint8_t(bytes[p + 1]);
    ids.push_back(id);
    if (kind == 0) {
      // The run options: 6 atoms follow inside; skip them.
      p += 3;
      // Each atom is a 2-byte head, a code byte, a length byte and its data. This walk assumes
      // every length is below 128 and so fits in one byte.
      for (int i = 0; i < 6; ++i) p += 2 + 1 + 1 + uint8_t(bytes[p + 3]);
    } else {
      p += 2 + 1 + 1 + uint8_t(bytes[p + 3]);
    }
  }
  // No entry comes from userAgents, so the offered list is never written.
  EXPECT_EQ(ids, (std::vector<int>{1031, 1029, 1132, 1139, 1136, 1140, 1175, 205, 1177, 1178, 1179,
                                   1262, 1184, 1201, 1211, 1236, 3901, 3902}));
}

TEST(Options, CheckedValues) {
  char tmpl[] = "/tmp/orvalis_opt_XXXXXX";
  std::string existing = mkdtemp(tmpl);
  DOptions o(DString("old"));
  struct Case {
    const char* what;
    int32_t (*set)(DOptions&, const std::string&);
    std::string value;
    int32_t message;
  } cases[] = {
      {"folder exists", [](DOptions& x, const std::string& v) { return x.SetProjectsFolder(v); }, existing, 0},
      {"folder missing", [](DOptions& x, const std::string& v) { return x.SetProjectsFolder(v); },
       existing + "/nope", 1005},
      {"folder empty", [](DOptions& x, const std::string& v) { return x.SetProjectsFolder(v); }, "", 1005},
      {"delay 0", [](DOptions& x, const std::string& v) { return x.SetShowDelay(std::stoi(v)); }, "0", 0},
      {"delay -1", [](DOptions& x, const std::string& v) { return x.SetShowDelay(std::stoi(v)); }, "-1", 1006},
      {"port 65535", [](DOptions& x, const std::string& v) { return x.SetProxyPort(std::stoi(v)); }, "65535", 0},
      {"port 0", [](DOptions& x, const std::string& v) { return x.SetProxyPort(std::stoi(v)); }, "0", 0},
      {"port 65536", [](DOptions& x, const std::string& v) { return x.SetProxyPort(std::stoi(v)); }, "65536", 1007},
      {"port -1", [](DOptions& x, const std::string& v) { return x.SetProxyPort(std::stoi(v)); }, "-1", 1007},
  };
  // Each case gets a fresh object and a twin on which no setter is called. A refused value must
  // therefore leave folder, delay and port as the twin has them.
  for (const Case& c : cases) {
    DOptions before(DString("old"));
    before.showDelay = 5;
    before.proxyPort = 8080;
    DOptions x(DString("old"));
    x.showDelay = 5;
    x.proxyPort = 8080;
    EXPECT_EQ(c.set(x, c.value), c.message) << c.what << " value '" << c.value << "'";
    if (c.message != 0) {
      EXPECT_EQ(x.projectsFolder, before.projectsFolder) << c.what;
      EXPECT_EQ(x.showDelay, before.showDelay) << c.what;
      EXPECT_EQ(x.proxyPort, before.proxyPort) << c.what;
    }
  }
  // The object built before the loop still accepts an existing folder and stores its path
  // unchanged.
  EXPECT_EQ(o.SetProjectsFolder(existing), 0);
  EXPECT_EQ(o.projectsFolder.str(), existing);
  std::filesystem::remove_all(existing);
}

TEST(Options, StartPageCommands) {
  DOptions o(DString("F"));
  o.SetStartPageBlank();
  EXPECT_EQ(o.startPage.str(), "about:blank");
  o.SetStartPageWelcome("/Opt/Orvalis/", "DE");
  // The install folder and the language are lower-cased and joined with help/welcome_<lang>.htm.
  EXPECT_EQ(o.startPage.str(), "/opt/orvalis/help/welcome_de.htm");
}

TEST(Options, ProxyChangesReachTheTransferLayer) {
  DOptions o(DString("F"));
  std::vector<std::string> calls;
  o.proxyChanged = [&](bool on, const DString& host, int32_t port, const DString& bypass) {
    calls.push_back(std::string(on ? "on " : "off ") + host.str() + ":" + std::to_string(port) + " " +
                    bypass.str());
  };
  // While the proxy is off, SetProxy keeps the values without calling proxyChanged.
  o.SetProxy("proxy.local", 3128, "localhost");  // switch still off: nothing yet
  EXPECT_TRUE(calls.empty());
  o.SetUseProxy(true);
  o.SetProxyPort(8080);
  // A refused port neither changes the value nor calls proxyChanged, so only three calls are
  // recorded.
  EXPECT_EQ(o.SetProxyPort(70000), 1007);
  o.SetUseProxy(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"on proxy.local:3128 localhost", "on proxy.local:8080 localhost",
                                             "off proxy.local:8080 localhost"}));
}

TEST(Options, ChooseProjectsFolder) {
  DOptions o(DString("old"));
  int32_t refused = -1;
  // Without a chooseFolder callback the call returns 0.
  EXPECT_EQ(o.ChooseProjectsFolder(&refused), 0);  // no dialog installed
  int32_t title = 0;
  o.chooseFolder = [&](int32_t t) {
    title = t;
    return DString("/nonexistent/folder/xyz");
  };
  // The dialog receives title message 1004. A folder that does not exist is refused with 1005
  // through the out parameter, and the old folder stays.
  EXPECT_EQ(o.ChooseProjectsFolder(&refused), 0);
  EXPECT_EQ(title, 1004);
  EXPECT_EQ(refused, 1005);
  EXPECT_EQ(o.projectsFolder.str(), "old");
  o.chooseFolder = [](int32_t) { return DString("/tmp"); };
  // An existing folder is taken and the call returns 1.
  EXPECT_EQ(o.ChooseProjectsFolder(&refused), 1);
  EXPECT_EQ(o.projectsFolder.str(), "/tmp");
}

}  // namespace
