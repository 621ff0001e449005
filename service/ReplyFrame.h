// The frame of every service reply (UTF-8 XML below a top element whose
// name is not examined):
//
//   Technik/Errors                 "<Errors/>" when there is no error
//   Technik/Errors/Error/ID        the service's error number (1: the
//                                  request headers are out of date)
//   Technik/Errors/Error/Message   the error's text
//   Technik/ServerInfo/StatPage, Technik/ServerInfo/LastChangeID
//   Body                           the data of the request
//
// and the tests applied to it (the test of Technik/Errors is
// core/ReplyFrameErrors.h, shared with the store's importers). Errors found in a reply
// are reported to the service (SendErrorReport), never shown; the data of
// such a reply are not stored.
#pragma once

#include <cstdint>
#include <string>

// The empty error element as it stands in a reply without errors.
extern const char kEmptyErrorsElement[];  // "<Errors/>"

// -1 when the reply does not parse cleanly; the number in
// Technik/Errors/Error/ID; 0 when that is missing or has no text.
int32_t GetServerErrorId(const std::string& reply);

// 1 when the reply passes; 0 when it does not parse cleanly or its frame
// reports an error (ReplyFrameHasErrors), which is then reported to the
// service: "Server error: " + the ID (0 for a text of Errors) + " " + the
// message.
int CheckServerErrors(const std::wstring& reply, const std::wstring& requestName);
