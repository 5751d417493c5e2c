#pragma once
// The addresses of the studio's web service that the remote location gives: a remote
// location is a web address when its first four characters, in lower case, are "http";
// its colorations come from "getColorwaysForDesign?designName=[__DOC_Name]&", and the
// shared colour libraries from addresses derived from it by replacing that request:
//   hash      "DownloadColorLibrary?desiredContentType=hash&"
//   download  "DownloadColorLibrary?"
//   info      everything from the request on becomes "info".
// An address without the request derives three empty addresses (nothing is synchronised).

#include <string>

inline constexpr char kColorwaysRequest[] = "getColorwaysForDesign?designName=[__DOC_Name]&";

bool IsWebAddress(const std::string& location);
void DeriveWebAddresses(const std::string& url, std::string* hash, std::string* download, std::string* info);

// A text as it may be shown or logged: in every address of it ("scheme://"), a user name
// and password before the host ("https://user:secret@host/...") become "***".
std::string AddressWithoutCredentials(const std::string& text);
