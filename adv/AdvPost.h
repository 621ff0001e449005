// The advertising side's POSTs to addresses that its data name: the
// statistics upload and the banners' form posts ("html:" links).
//
// Both carry the device's id (and the statistics the event hashes), and the
// HTTP client speaks plain HTTP only: an "https://" address is refused
// without a request (traced) rather than posted in clear.
#pragma once

#include <string>

// Posts the body to the address's host and path (its query is not used);
// true when a 2xx reply came whole. Offline or https: nothing is sent.
bool PostToAdvAddress(const std::wstring& address, const std::wstring& body);

// A banner form: the address's query from its "?" on, as the form service
// expects it, posted to its host and path; true when a 2xx reply came whole.
bool PostBannerForm(const std::wstring& address);
