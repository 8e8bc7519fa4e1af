#include "platform/base/CodePage.h"

#include "platform/base/CodePageSystem.h"

#include <cassert>
#include <cstdint>

// Every conversion goes through UTF-32: decode the source into code points, encode them into
// the target. A bad sequence is replaced by one '?' at either step and the conversion goes on,
// so a broken file name still shows everything around the broken part.

namespace {

bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsCp932Trail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Length of the well-formed prefix of the UTF-8 sequence at p (at least 1): a whole character,
// or the part of a broken one that a decoder replaces by a single '?'.
size_t Utf8PrefixLength(const unsigned char* p, size_t n)
{
    unsigned char c = p[0];
    size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 3;
        if (c == 0xE0)
            lo = 0xA0;
        if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 4;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 1;
    }
    size_t len = 1;
    while (len < need && len < n && p[len] >= lo && p[len] <= hi) {
        lo = 0x80;
        hi = 0xBF;
        ++len;
    }
    return len;
}

struct CodeSetInfo {
    int CodePage;
    std::string Name; // the system's name of the codeset

    bool SameAs(const CodeSetInfo& other) const
    {
        return CodePage == other.CodePage && (CodePage != CodePage::Other || Name == other.Name);
    }
};

CodeSetInfo InfoForCodeSet(std::string_view codeSet)
{
    int cp = CodePageFromCodeSet(codeSet);
    if (cp == CodePage::Utf8)
        return { cp, "UTF-8" };
    if (cp == CodePage::ShiftJis)
        return { cp, CodePageSystem::Cp932Name() };
    return { cp, std::string(codeSet) };
}

CodeSetInfo& ActiveInfo()
{
    static CodeSetInfo info = InfoForCodeSet(CodePageSystem::InitialCodeSet());
    return info;
}

const CodeSetInfo& Utf8Info()
{
    static const CodeSetInfo info { CodePage::Utf8, "UTF-8" };
    return info;
}

const CodeSetInfo& Cp932Info()
{
    static const CodeSetInfo info { CodePage::ShiftJis, CodePageSystem::Cp932Name() };
    return info;
}

void DecodeRun(const CodeSetInfo& from, std::string_view in, std::u32string& out)
{
    if (!in.empty())
        CodePageSystem::DecodeRun(from.CodePage, from.Name, in, out);
}

void EncodeRun(const CodeSetInfo& to, std::u32string_view in, std::string& out)
{
    if (!in.empty())
        CodePageSystem::EncodeRun(to.CodePage, to.Name, in, out);
}

// The characters where Shift_JIS tables disagree with code page 932 (ASCII 0x5C and 0x7E
// are handled with the rest of ASCII).
struct Cp932Special {
    unsigned char Lead;
    unsigned char Trail;
    char32_t Code;
};
constexpr Cp932Special Cp932Specials[] = {
    { 0x81, 0x5F, U'\uFF3C' }, // FULLWIDTH REVERSE SOLIDUS
    { 0x81, 0x60, U'\uFF5E' }, // FULLWIDTH TILDE, the tilde of the save name
    { 0x81, 0x61, U'\u2225' }, // PARALLEL TO
    { 0x81, 0x7C, U'\uFF0D' }, // FULLWIDTH HYPHEN-MINUS
    { 0x81, 0x91, U'\uFFE0' }, // FULLWIDTH CENT SIGN
    { 0x81, 0x92, U'\uFFE1' }, // FULLWIDTH POUND SIGN
    { 0x81, 0xCA, U'\uFFE2' }, // FULLWIDTH NOT SIGN
};

const Cp932Special* FindSpecialByBytes(unsigned char lead, unsigned char trail)
{
    for (const Cp932Special& s : Cp932Specials)
        if (s.Lead == lead && s.Trail == trail)
            return &s;
    return nullptr;
}

const Cp932Special* FindSpecialByCode(char32_t code)
{
    for (const Cp932Special& s : Cp932Specials)
        if (s.Code == code)
            return &s;
    return nullptr;
}

std::u32string Decode(const CodeSetInfo& from, std::string_view in)
{
    std::u32string out;
    out.reserve(in.size());
    if (from.CodePage != CodePage::ShiftJis) {
        DecodeRun(from, in, out);
        return out;
    }
    // ASCII and the special characters are taken here; the runs between them go to the system's converter.
    size_t runStart = 0;
    size_t i = 0;
    while (i < in.size()) {
        auto c = static_cast<unsigned char>(in[i]);
        size_t len = IsCp932Lead(c) && i + 1 < in.size() ? 2 : 1;
        const Cp932Special* special = len == 2 ? FindSpecialByBytes(c, static_cast<unsigned char>(in[i + 1])) : nullptr;
        if (c < 0x80 || special) {
            DecodeRun(from, in.substr(runStart, i - runStart), out);
            out.push_back(special ? special->Code : c);
            runStart = i + len;
        }
        i += len;
    }
    DecodeRun(from, in.substr(runStart), out);
    return out;
}

std::string Encode(const CodeSetInfo& to, std::u32string_view in)
{
    std::string out;
    out.reserve(in.size());
    if (to.CodePage != CodePage::ShiftJis) {
        EncodeRun(to, in, out);
        return out;
    }
    size_t runStart = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        const Cp932Special* special = c >= 0x80 ? FindSpecialByCode(c) : nullptr;
        if (c < 0x80 || special) {
            EncodeRun(to, in.substr(runStart, i - runStart), out);
            if (special) {
                out.push_back(static_cast<char>(special->Lead));
                out.push_back(static_cast<char>(special->Trail));
            } else {
                out.push_back(static_cast<char>(c));
            }
            runStart = i + 1;
        }
    }
    EncodeRun(to, in.substr(runStart), out);
    return out;
}

std::string Convert(const CodeSetInfo& from, const CodeSetInfo& to, std::string_view in)
{
    if (from.SameAs(to))
        return std::string(in);
    return Encode(to, Decode(from, in));
}


} // namespace

namespace CodePageSystem {

size_t BadSequenceLength(int codePage, const unsigned char* p, size_t n)
{
    if (codePage == CodePage::ShiftJis)
        return IsCp932Lead(p[0]) && n >= 2 && IsCp932Trail(p[1]) ? 2 : 1;
    if (codePage == CodePage::Utf8)
        return Utf8PrefixLength(p, n);
    return 1;
}

} // namespace CodePageSystem

int CodePageFromCodeSet(std::string_view codeSet)
{
    // Locale codesets come spelt many ways ("UTF-8", "utf8", "Shift_JIS", "SJIS").
    std::string key;
    for (char c : codeSet) {
        if (c == '-' || c == '_')
            continue;
        key.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    // The C locale's ASCII counts as UTF-8: file names on a modern Linux are UTF-8.
    if (key == "UTF8" || key == "ANSIX3.41968" || key == "ASCII" || key == "USASCII" || key.empty())
        return CodePage::Utf8;
    if (key == "SHIFTJIS" || key == "SJIS" || key == "CP932" || key == "WINDOWS31J" || key == "MSKANJI")
        return CodePage::ShiftJis;
    return CodePage::Other;
}

int ActiveCodePage()
{
    return ActiveInfo().CodePage;
}

void SetActiveCodePage(int codePage)
{
    assert(codePage == CodePage::Utf8 || codePage == CodePage::ShiftJis);
    ActiveInfo() = codePage == CodePage::ShiftJis ? Cp932Info() : Utf8Info();
}

AnsiString ActiveCodeSet()
{
    return ActiveInfo().Name;
}

void SetActiveCodeSet(std::string_view codeSet)
{
    ActiveInfo() = InfoForCodeSet(codeSet);
}

AnsiString Cp932ToActive(std::string_view cp932)
{
    return Convert(Cp932Info(), ActiveInfo(), cp932);
}

std::string ActiveToCp932(std::string_view active)
{
    return Convert(ActiveInfo(), Cp932Info(), active);
}

AnsiString Utf8ToActive(std::string_view utf8)
{
    return Convert(Utf8Info(), ActiveInfo(), utf8);
}

std::string ActiveToUtf8(std::string_view active)
{
    return Convert(ActiveInfo(), Utf8Info(), active);
}

std::u32string ActiveToUtf32(std::string_view active)
{
    return Decode(ActiveInfo(), active);
}

bool IsLeadByte(unsigned char c)
{
    switch (ActiveCodePage()) {
    case CodePage::ShiftJis:
        return IsCp932Lead(c);
    case CodePage::Utf8:
        return c >= 0xC2 && c <= 0xF4;
    default:
        return false;
    }
}

size_t CharLength(std::string_view s, size_t i)
{
    assert(i < s.size());
    switch (ActiveCodePage()) {
    case CodePage::ShiftJis:
        return IsCp932Lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    case CodePage::Utf8:
        return Utf8PrefixLength(reinterpret_cast<const unsigned char*>(s.data()) + i, s.size() - i);
    default:
        return 1;
    }
}

int AnsiCompareText(std::string_view a, std::string_view b)
{
    // Decoding sets the locale first, so the folding below follows the user's LC_CTYPE.
    std::u32string x = ActiveToUtf32(a);
    std::u32string y = ActiveToUtf32(b);
    size_t n = x.size() < y.size() ? x.size() : y.size();
    for (size_t k = 0; k < n; ++k) {
        char32_t fx = CodePageSystem::FoldCase(x[k]);
        char32_t fy = CodePageSystem::FoldCase(y[k]);
        if (fx != fy)
            return fx < fy ? -1 : 1;
    }
    if (x.size() == y.size())
        return 0;
    return x.size() < y.size() ? -1 : 1;
}
