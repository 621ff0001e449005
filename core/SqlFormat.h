// Builds SQL statement texts printf-style into a growing string, so that no
// value is ever cut short. Text values belong inside single quotes and must
// have passed WideToAnsi, which leaves no apostrophe in them.
#pragma once

#include <string>

std::string FormatSql(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
