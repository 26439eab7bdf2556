// The option objects kept in the first settings file: the general options
// (DOptions, class 1131) with the download-run options (class 1140) and the
// offered user-agent texts, and the options of the local-files dialog
// (class 1070).
//
// Values read from a file are taken as they are; the Set... functions are
// the checked way in for values typed into the options dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "base/dstring.h"
#include "storage/dobject.h"

constexpr int32_t kClassOptions = 1131;
constexpr int32_t kClassRunOptions = 1140;
constexpr int32_t kClassUserAgentChoices = 1176;
constexpr int32_t kClassLocalFilesOptions = 1070;

// Message-table entries of refused option values.
constexpr int32_t kMsgNoSuchFolder = 1005;
constexpr int32_t kMsgNegativeDelay = 1006;
constexpr int32_t kMsgBadPort = 1007;
constexpr int32_t kMsgChooseProjectsFolder = 1004;

// Commands of DOptions.
constexpr int32_t kCmdChooseProjectsFolder = 1133;
constexpr int32_t kCmdStartPageBlank = 1185;
constexpr int32_t kCmdStartPageWelcome = 1186;

// "Orvalis/" + "1.1"
inline constexpr std::string_view kDefaultUserAgent = "Orvalis/1.1";

// Options of a download run, shown by the run-options dialog.
class DRunOptions : public DObject {
 public:
  int32_t classId() const override { return kClassRunOptions; }
  void exchange(DExchange& ex) override;

  int32_t mode = 0;       // 1141: 0..4
  int32_t depthMode = 1;  // 1142: 0 no limit, 1 limit to depth, 2 the node only
  int32_t depth = 2;      // 1143
  bool followOtherServers = false;     // 1144
  bool availableForOtherServers = false;  // 1148
  bool showDownloadList = true;        // 1150
};

// The user-agent texts the options dialog offers; fixed, never stored.
class DUserAgentChoices : public DObject {
 public:
  DUserAgentChoices();
  int32_t classId() const override { return kClassUserAgentChoices; }
  void exchange(DExchange& ex) override;

  std::vector<DString> texts;
};

class DOptions : public DObject {
 public:
  // The projects folder default is the user's documents folder + "Orvalis".
  DOptions();
  // With a given projects folder default (tests, and callers that know it).
  explicit DOptions(DString projectsFolderDefault);

  int32_t classId() const override { return kClassOptions; }
  void exchange(DExchange& ex) override;
  void declareCommands(DCommandDeclarer& d) override;

  // Checked setters: 0 when the value was taken, else the message-table
  // entry to show (the old value stays).
  int32_t SetProjectsFolder(std::string_view folder);  // must be an existing folder
  int32_t SetShowDelay(int32_t seconds);               // 0 or more
  int32_t SetProxyPort(int32_t port);                  // 0..65535
  // Sets the switch and hands the proxy to proxyChanged.
  void SetUseProxy(bool on);
  void SetProxy(std::string_view host, int32_t port, std::string_view bypass);

  // Command 1133: the folder dialog (title entry 1004) through chooseFolder;
  // the chosen folder goes through SetProjectsFolder. 0 when cancelled or
  // refused (refusedMessage receives the entry then, 0 for a cancel).
  int32_t ChooseProjectsFolder(int32_t* refusedMessage = nullptr);
  // Command 1185.
  void SetStartPageBlank() { startPage = DString("about:blank"); }
  // Command 1186: program folder + "help/welcome_" + language code + ".htm",
  // in lower case.
  void SetStartPageWelcome(std::string_view programFolder, std::string_view languageCode);

  int32_t viewerShows = 2;          // 1031: 0, 1 address; 2 local copy; < 0 nothing
  bool switch1029 = true;           // 1029
  DString projectsFolder;           // 1132
  bool autoShowPage = true;         // 1139
  int32_t showDelay = 1;            // 1136, seconds
  DRunOptions run;                  // class 1140
  DUserAgentChoices userAgents;     // offered texts
  DString userAgent = DString(kDefaultUserAgent);  // 1175
  bool own205 = false;
  bool* switch205 = &own205;        // 205: the GUI state may hand its own here
  bool useProxy = false;            // 1177
  DString proxyHost;                // 1178
  int32_t proxyPort = 80;           // 1179
  DString proxyBypass;              // 1262
  DString startPage;                // 1184
  bool openRecentAtStart = true;    // 1201
  bool dontOpenRecent = false;      // 1211
  bool option1236 = false;          // 1236
  // Bounds of every transfer of a crawl: the largest file in megabytes and
  // the seconds one request may take to its last byte.
  int32_t maxFileMegabytes = 1024;  // 3901
  int32_t transferSeconds = 300;    // 3902

  // Installed by the application: the folder dialog (empty = cancelled)
  // and the transfer layer's proxy setting (useProxy false: system settings).
  std::function<DString(int32_t titleMessage)> chooseFolder;
  std::function<void(bool useProxy, const DString& host, int32_t port, const DString& bypass)>
      proxyChanged;
};

// Options of the local-files dialog.
class DLocalFilesOptions : public DObject {
 public:
  int32_t classId() const override { return kClassLocalFilesOptions; }
  void exchange(DExchange& ex) override;

  bool switch1071 = false;  // 1071
  DString text1257;         // 1257
};
