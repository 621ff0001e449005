// "Record instead of launch": when the settings name a record file, every
// request that would leave the program (browser, messaging program, shell
// open, phone call) is appended to that file as one line of tab-separated
// fields in UTF-8, and nothing is started.
#pragma once

#include <string>
#include <vector>

namespace standin {

// The record file, or an empty text when requests are carried out.
std::wstring RecordFilePath();

// Appends the fields as one line; false when the file cannot be written.
bool RecordAction(const std::vector<std::wstring>& fields);

}  // namespace standin
