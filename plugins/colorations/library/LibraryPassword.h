#pragma once
// The one form passwords of libraries and settings are kept in: a salted one-way hash,
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>". A stored text of any other
// form is a password kept in the clear by an older version, compared byte for byte.

#include <string>
#include <string_view>

// A new random 16-byte salt each call.
std::string HashLibraryPassword(std::string_view password);
// Whether typed is the password behind stored; the comparison takes the same time
// whatever bytes differ. An empty stored text is no password: only "" matches it.
bool VerifyLibraryPassword(std::string_view typed, std::string_view stored);
