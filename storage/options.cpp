/*
 * The exchange() functions give the options their ids and masks in a fixed order, which is the
 * layout of the settings file. The setters check values typed into the dialog and answer refusals
 * with message-table entries. Proxy changes go to proxyChanged when it is installed.
 */
#include "storage/options.h"

#include <sys/stat.h>

#include "base/native_path.h"
#include "storage/config_folder.h"
#include "storage/dexchange.h"

void DRunOptions::exchange(DExchange& ex) {
  ex.Int32(mode, 1141, kMaskPersist);
  ex.Int32(depthMode, 1142, kMaskPersist);
  ex.Int32(depth, 1143, kMaskPersist);
  ex.Bool(followOtherServers, 1144, kMaskPersist);
  ex.Bool(availableForOtherServers, 1148, kMaskPersist);
  ex.Bool(showDownloadList, 1150, kMaskPersist);
}

DUserAgentChoices::DUserAgentChoices()
    : texts{DString(kDefaultUserAgent), DString("Mozilla/4.0 (Win95; I ;Nav)"),
            DString("Mozilla/4.0 (compatible; MSIE 4.01; Windows 95)")} {}

// Each text goes under the same id 1175 that DOptions uses for userAgent.
void DUserAgentChoices::exchange(DExchange& ex) {
  // Seen by the UI walks only: the texts are the program's own.
  for (DString& t : texts) ex.String(t, 1175, kMaskUiOnly);
}

DOptions::DOptions() : DOptions(DefaultProjectsFolder()) {}

DOptions::DOptions(DString projectsFolderDefault) : projectsFolder(std::move(projectsFolderDefault)) {}

void DOptions::exchange(DExchange& ex) {
  ex.Int32(viewerShows, 1031, kMaskPersist);
  ex.Bool(switch1029, 1029, kMaskPersist);
  ex.String(projectsFolder, 1132, kMaskPersist);
  ex.Bool(autoShowPage, 1139, kMaskPersist);
  ex.Int32(showDelay, 1136, kMaskPersist);
  ex.Object(run, kMaskPersist);
  ex.Object(userAgents, kMaskUiOnly);
  ex.String(userAgent, 1175, kMaskPersist);
  // Reads and writes go to whatever bool switch205 points at: own205, unless the GUI state handed
  // in its own.
  ex.Bool(*switch205, 205, kMaskPersist);
  ex.Bool(useProxy, 1177, kMaskPersist);
  ex.String(proxyHost, 1178, kMaskPersist);
  ex.Int32(proxyPort, 1179, kMaskPersist);
  ex.String(proxyBypass, 1262, kMaskPersist);
  ex.String(startPage, 1184, kMaskPersist);
  ex.Bool(openRecentAtStart, 1201, kMaskPersist);
  ex.Bool(dontOpenRecent, 1211, kMaskPersist);
  ex.Bool(option1236, 1236, kMaskPersist);
  ex.Int32(maxFileMegabytes, 3901, kMaskPersist);
  ex.Int32(transferSeconds, 3902, kMaskPersist);
}

void DOptions::declareCommands(DCommandDeclarer& d) {
  d.Function(kCmdChooseProjectsFolder, kMaskPersist);
  d.Function(kCmdStartPageBlank, kMaskPersist);
  d.Function(kCmdStartPageWelcome, kMaskPersist);
}

// Refuses an empty path, one that stat() cannot find, and one that is not a directory. A regular
// file's path therefore gives kMsgNoSuchFolder and leaves projectsFolder as it was.
int32_t DOptions::SetProjectsFolder(std::string_view folder) {
  struct stat st;
  if (folder.empty() || ::stat(NativePath(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return kMsgNoSuchFolder;
  projectsFolder = DString(folder);
  return 0;
}

int32_t DOptions::SetShowDelay(int32_t seconds) {
  if (seconds < 0) return kMsgNegativeDelay;
  showDelay = seconds;
  return 0;
}

// A port of 70000 is refused with kMsgBadPort and no callback. An accepted port is handed on only
// while the proxy is in use.
int32_t DOptions::SetProxyPort(int32_t port) {
  if (port < 0 || port > 65535) return kMsgBadPort;
  proxyPort = port;
  if (useProxy && proxyChanged) proxyChanged(true, proxyHost, proxyPort, proxyBypass);
  return 0;
}

// Calls proxyChanged also when switching off, so the transfer layer learns of the return to system
// settings.
void DOptions::SetUseProxy(bool on) {
  useProxy = on;
  if (proxyChanged) proxyChanged(useProxy, proxyHost, proxyPort, proxyBypass);
}

// Unlike SetProxyPort, an out-of-range port is dropped silently and the old one stays; host and
// bypass are taken unchecked.
void DOptions::SetProxy(std::string_view host, int32_t port, std::string_view bypass) {
  proxyHost = DString(host);
  if (port >= 0 && port <= 65535) proxyPort = port;
  proxyBypass = DString(bypass);
  if (useProxy && proxyChanged) proxyChanged(true, proxyHost, proxyPort, proxyBypass);
}

// With no dialog installed, or on a cancel, the result is 0 and refusedMessage is 0. The result is
// 1 only when SetProjectsFolder accepted the folder.
int32_t DOptions::ChooseProjectsFolder(int32_t* refusedMessage) {
  if (refusedMessage) *refusedMessage = 0;
  if (!chooseFolder) return 0;
  DString folder = chooseFolder(kMsgChooseProjectsFolder);
  if (folder.IsEmpty()) return 0;
  int32_t msg = SetProjectsFolder(folder.view());
  if (refusedMessage) *refusedMessage = msg;
  return msg == 0 ? 1 : 0;
}

// The folder is prefixed as given, so it needs its trailing separator, and Lower() applies to the
// whole path: "/opt/Prog/" with "DE" gives "/opt/prog/help/welcome_de.htm".
void DOptions::SetStartPageWelcome(std::string_view programFolder, std::string_view languageCode) {
  DString page(programFolder);
  page.Append("help/welcome_");
  page.Append(languageCode);
  page.Append(".htm");
  startPage = page.Lower();
}

void DLocalFilesOptions::exchange(DExchange& ex) {
  ex.Bool(switch1071, 1071, kMaskPersist);
  ex.String(text1257, 1257, kMaskPersist);
}
