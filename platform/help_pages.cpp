/*
 * Maps a help topic, a "help:" address or a command to a file in the program's help folder. The
 * two other entry points reduce to HelpTopicFile, which cuts the page name out of the topic. It
 * accepts the name only when it is plain and names an existing regular file.
 */
#include "platform/help_pages.h"

#include <sys/stat.h>

#include "base/dstring.h"

namespace {

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && EqualsNoCase(s.substr(s.size() - tail.size()), tail);
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name[0] == '.') return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
          c == '.'))
      return false;
  return true;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string HelpTopicFile(std::string_view topic, std::string_view programFolder) {
  std::string_view page;
  const size_t gt = topic.find('>');
  if (gt != std::string_view::npos) {
    page = topic.substr(gt + 1);
  } else if (!topic.empty() && !EndsWithNoCase(topic, ".chm")) {
    page = topic;
  }
  // "Orvalis.chm>pages/introduction.htm#top" becomes "pages/introduction.htm" here and
  // "introduction.htm" below. "pages/" alone is not cut and then fails the name check.
  if (const size_t hash = page.find('#'); hash != std::string_view::npos) page = page.substr(0, hash);
  while (!page.empty() && (page[0] == '/' || page[0] == '\\')) page.remove_prefix(1);
  if (page.size() > 6 && EqualsNoCase(page.substr(0, 5), "pages") && (page[5] == '/' || page[5] == '\\'))
    page.remove_prefix(6);
  if (page.empty()) page = "introduction.htm";
  // A name with no slash and no leading dot stays directly in the help folder; "help:suche"
  // becomes help/suche.htm.
  if (!IsPlainName(page)) return std::string();
  std::string file = std::string(programFolder) + "help/" + std::string(page);
  if (page.find('.') == std::string_view::npos) file += ".htm";
  return IsRegularFile(file) ? file : std::string();
}

std::string HelpAddressFile(std::string_view address, std::string_view programFolder) {
  if (address.size() < 5 || !EqualsNoCase(address.substr(0, 5), "help:")) return std::string();
  return HelpTopicFile(address.substr(5), programFolder);
}

std::string HelpCommandFile(int32_t command, std::string_view programFolder) {
  if (command == kCmdHelpIntroduction) return HelpTopicFile(kIntroductionTopic, programFolder);
  if (command == kCmdHelpCredits) return HelpTopicFile("credits.htm", programFolder);
  return std::string();
}
