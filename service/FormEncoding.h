// Values of "application/x-www-form-urlencoded" bodies: without encoding, an
// "&", "+", "%" or "=" in a value would change the fields the server reads.
#pragma once

#include <string>

// The value as UTF-8 with every apostrophe written as "&quote;" (as every
// body the program posts), then percent-encoded: letters, digits and
// "-._*" stay, a blank becomes "+", every other byte "%XX".
std::wstring FormValue(const std::wstring& value);
