// The code page conversions on Windows: the system's own tables (MultiByteToWideChar and
// WideCharToMultiByte), one character at a time so that a bad sequence costs only itself.
// The program's byte strings are UTF-8 here whatever the system's ANSI code page is, and become
// UTF-16 at the system's door (file names, window texts).

#include "platform/base/CodePageSystem.h"

#include "platform/base/CodePage.h"
#include "platform/base/WideText.h"

#include <cstdlib>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// The Windows code page number of a codeset name: "UTF-8", the code page 932 names, "CPnnn",
// "WINDOWS-nnn", "ISO-8859-n"; 0 when unknown.
UINT WindowsCodePage(int codePage, const std::string& name)
{
    if (codePage == CodePage::Utf8)
        return CP_UTF8;
    if (codePage == CodePage::ShiftJis)
        return 932;
    std::string key;
    for (char c : name)
        key.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    auto number = [&](size_t prefix) -> UINT {
        const char* digits = key.c_str() + prefix;
        char* end = nullptr;
        unsigned long n = std::strtoul(digits, &end, 10);
        return end != digits && *end == '\0' && n > 0 && n < 65536 ? static_cast<UINT>(n) : 0;
    };
    if (key.rfind("CP", 0) == 0)
        return number(2);
    if (key.rfind("WINDOWS-", 0) == 0)
        return number(8);
    if (key.rfind("ISO-8859-", 0) == 0) {
        UINT part = number(9);
        return part > 0 && part <= 16 ? 28590 + part : 0;
    }
    return 0;
}

bool IsUsableCodePage(UINT cp)
{
    return cp == CP_UTF8 || (cp != 0 && ::IsValidCodePage(cp));
}

// The system's code page 932 table also gives the single bytes 0x80, 0xA0 and 0xFD to 0xFF
// characters (U+0080 and private-use ones) that code page 932 itself leaves unassigned; they are
// bad bytes here as on every other system, so that a name converts the same everywhere.
bool IsUnassignedCp932Byte(unsigned char c)
{
    return c == 0x80 || c == 0xA0 || c >= 0xFD;
}

} // namespace

namespace CodePageSystem {

std::string InitialCodeSet()
{
    return "UTF-8";
}

std::string Cp932Name()
{
    return "CP932";
}

void DecodeRun(int codePage, const std::string& name, std::string_view in, std::u32string& out)
{
    const UINT cp = WindowsCodePage(codePage, name);
    const bool valid = IsUsableCodePage(cp);
    const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
    size_t i = 0;
    while (i < in.size()) {
        const size_t length = BadSequenceLength(codePage, bytes + i, in.size() - i);
        wchar_t units[4];
        const bool unassigned = codePage == CodePage::ShiftJis && length == 1 && IsUnassignedCp932Byte(bytes[i]);
        int n = valid && !unassigned ? ::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, in.data() + i, static_cast<int>(length), units, 4)
                      : 0;
        if (n == 1) {
            out.push_back(units[0]);
        } else if (n == 2 && units[0] >= 0xD800 && units[0] < 0xDC00 && units[1] >= 0xDC00 && units[1] < 0xE000) {
            out.push_back(0x10000 + ((static_cast<char32_t>(units[0]) - 0xD800) << 10) + (static_cast<char32_t>(units[1]) - 0xDC00));
        } else {
            out.push_back(U'?');
        }
        i += length;
    }
}

void EncodeRun(int codePage, const std::string& name, std::u32string_view in, std::string& out)
{
    const UINT cp = WindowsCodePage(codePage, name);
    const bool valid = IsUsableCodePage(cp);
    for (char32_t c : in) {
        wchar_t units[2];
        int count = 0;
        if (c < 0x10000 && (c < 0xD800 || c >= 0xE000)) {
            units[count++] = static_cast<wchar_t>(c);
        } else if (c >= 0x10000 && c <= 0x10FFFF) {
            units[count++] = static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            units[count++] = static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        char buffer[8];
        int n = 0;
        if (valid && count > 0) {
            if (cp == CP_UTF8) {
                n = ::WideCharToMultiByte(cp, WC_ERR_INVALID_CHARS, units, count, buffer, sizeof buffer, nullptr, nullptr);
            } else {
                BOOL usedDefault = FALSE;
                n = ::WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, units, count, buffer, sizeof buffer, nullptr, &usedDefault);
                if (usedDefault || (n == 1 && codePage == CodePage::ShiftJis && IsUnassignedCp932Byte(static_cast<unsigned char>(buffer[0]))))
                    n = 0;
            }
        }
        if (n > 0)
            out.append(buffer, static_cast<size_t>(n));
        else
            out.push_back('?');
    }
}

// The C runtime's towupper knows ASCII only under its default locale; the system's own mapping
// follows the user's locale for every character of the basic plane.
char32_t FoldCase(char32_t c)
{
    if (c >= 0x10000 || (c >= 0xD800 && c < 0xE000))
        return c;
    wchar_t unit = static_cast<wchar_t>(c);
    wchar_t folded = unit;
    if (::LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE, &unit, 1, &folded, 1) != 1)
        folded = unit;
    unit = folded;
    if (::LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_LOWERCASE, &unit, 1, &folded, 1) != 1)
        folded = unit;
    return static_cast<char16_t>(folded);
}

} // namespace CodePageSystem

std::wstring ActiveToWide(std::string_view active)
{
    std::wstring wide;
    wide.reserve(active.size());
    for (char32_t c : ActiveToUtf32(active)) {
        if (c == U'?' || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            wide.push_back(static_cast<wchar_t>(c == U'?' ? L'?' : 0xFFFD));
        } else if (c >= 0x10000) {
            wide.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            wide.push_back(static_cast<wchar_t>(c));
        }
    }
    return wide;
}

AnsiString WideToActive(std::wstring_view wide)
{
    std::u32string codes;
    codes.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t c = static_cast<char16_t>(wide[i]);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = U'?';
        }
        codes.push_back(c);
    }
    std::string utf8;
    CodePageSystem::EncodeRun(CodePage::Utf8, "UTF-8", codes, utf8);
    return Utf8ToActive(utf8);
}
