#pragma once
// Windows only: the program's byte strings (active code page, UTF-8 there) as the UTF-16 the
// system's wide functions take and give. Every file name, window text and command line crosses
// the system's door through these two, so that no text depends on the system's ANSI code page.

#include "platform/base/Strings.h"

#include <string>
#include <string_view>

// A bad sequence becomes U+FFFD.
std::wstring ActiveToWide(std::string_view active);
// An unpaired surrogate becomes '?'.
AnsiString WideToActive(std::wstring_view wide);
