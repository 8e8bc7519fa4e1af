#pragma once
// The system's half of the code page conversions (internal to CodePage.cpp and the per-system
// files CodePagePosix.cpp and CodePageWindows.cpp): where the locale's codeset comes from and
// how a run of text is decoded into code points and encoded from them.

#include <string>
#include <string_view>

namespace CodePageSystem {

// The codeset the process starts with: on POSIX the locale's (LC_CTYPE from the environment);
// on Windows always UTF-8, so that every file name and every text of the program can be held
// whatever the system's ANSI code page is.
std::string InitialCodeSet();

// The system's name of the code page 932 table.
std::string Cp932Name();

// Decodes all of in (text of the codeset named name, numbered codePage) and appends the code
// points to out; each bad sequence becomes one '?' (BadSequenceLength bytes of it).
void DecodeRun(int codePage, const std::string& name, std::string_view in, std::u32string& out);

// Encodes all of in into the codeset named name and appends the bytes to out; a character the
// codeset cannot hold becomes '?'.
void EncodeRun(int codePage, const std::string& name, std::u32string_view in, std::string& out);

// The character case-folded by the user's locale (upper, then lower case), for comparing texts
// without regard to case.
char32_t FoldCase(char32_t c);

// How many bytes one '?' replaces when a decoder stops at p (n bytes left, n > 0).
size_t BadSequenceLength(int codePage, const unsigned char* p, size_t n);

} // namespace CodePageSystem
