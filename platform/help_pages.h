// Help topics shown as German HTML pages that ship in the "help" folder of
// the program folder. A topic is addressed as the help file's name, ">" and
// the page inside it ("Orvalis.chm>pages/introduction.htm"), or in the
// browser view as "help:" followed by such a text or by a page name alone
// ("help:suche", "help:suche.htm").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Commands that open bundled pages.
constexpr int32_t kCmdHelpIntroduction = 1254;
constexpr int32_t kCmdHelpCredits = 1189;

// The topic of command 1254.
inline constexpr std::string_view kIntroductionTopic = "Orvalis.chm>pages/introduction.htm";

// The file of a help topic: the help folder + the page's name. The help
// file's name before ">" stands for the help folder; without ">", a name
// ending in ".chm" (or nothing) is the help file and gives its default page,
// "introduction.htm". A folder "pages/" in front of the page is dropped, an
// anchor ("#...") is dropped, and a name without extension gets ".htm".
// Empty when the page name is not a plain file name of letters, digits, "-",
// "_" and "." or the page does not exist. programFolder ends with "/".
std::string HelpTopicFile(std::string_view topic, std::string_view programFolder);

// The same for an address shown by the browser view; empty unless it begins
// with "help:" (in any letter case).
std::string HelpAddressFile(std::string_view address, std::string_view programFolder);

// The page a command opens (1254 the introduction, 1189 the credits); empty
// for other commands or a missing page.
std::string HelpCommandFile(int32_t command, std::string_view programFolder);
