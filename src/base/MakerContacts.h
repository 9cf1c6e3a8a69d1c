#pragma once
// How to reach the maker of the system: its web site, help page, mail addresses, messenger
// numbers and telephones, as the help menu and the about windows show them. One place, so that
// a change of address is one change.

namespace vorda::maker {

inline constexpr const char *kWebSite = "https://www.vorda.example/";
inline constexpr const char *kWebSiteText = "www.vorda.example";
// The help document, opened in the desktop's browser.
inline constexpr const char *kHelpPage = "https://www.vorda.example/vordathelpdoc.html";
inline constexpr const char *kMail1 = "service@vorda.example";
inline constexpr const char *kMail2 = "sales@vorda.example";
inline constexpr const char *kQQConsult = "800010001";
inline constexpr const char *kQQConsult2 = "800010002";
inline constexpr const char *kQQTech = "800010003";
inline constexpr const char *kPhoneCooperation = "400-000-1234";
inline constexpr const char *kPhones[3] = {"400-000-1234", "0571-0000-1234", "138-0000-1234"};

// The messenger's web link that opens a chat with a number.
inline constexpr const char *kQQChatLink = "https://wpa.qq.com/msgrd?v=3&uin=%1&site=qq&menu=yes";

} // namespace vorda::maker
