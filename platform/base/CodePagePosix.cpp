// The code page conversions on POSIX: the locale's codeset and iconv.

#include "platform/base/CodePageSystem.h"

#include "platform/base/CodePage.h"

#include <bit>
#include <cerrno>
#include <clocale>
#include <cwctype>
#include <iconv.h>
#include <langinfo.h>
#include <map>
#include <memory>

namespace {

constexpr const char* Utf32Name = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";

class IconvConverter {
public:
    IconvConverter(const char* to, const char* from)
        : FHandle(iconv_open(to, from))
    {
    }
    ~IconvConverter()
    {
        if (Valid())
            iconv_close(FHandle);
    }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle() const { return FHandle; }

private:
    iconv_t FHandle;
};

// One converter per direction and codeset, opened on first use and kept (iconv_open reads its
// tables each time); reset to its initial state for every run.
IconvConverter& Converter(const std::string& to, const std::string& from)
{
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<IconvConverter>> converters;
    auto& slot = converters[{ to, from }];
    if (!slot)
        slot = std::make_unique<IconvConverter>(to.c_str(), from.c_str());
    else if (slot->Valid())
        iconv(slot->Handle(), nullptr, nullptr, nullptr, nullptr);
    return *slot;
}

} // namespace

namespace CodePageSystem {

std::string InitialCodeSet()
{
    std::setlocale(LC_CTYPE, "");
    const char* codeSet = nl_langinfo(CODESET);
    return codeSet ? codeSet : "";
}

// The name under which this iconv build carries the code page 932 table; the Shift_JIS name
// is only the last resort (the special characters are mapped by the caller in any case).
std::string Cp932Name()
{
    static const std::string name = [] {
        for (const char* candidate : { "CP932", "WINDOWS-31J", "SHIFT_JIS" }) {
            iconv_t cd = iconv_open(Utf32Name, candidate);
            if (cd != reinterpret_cast<iconv_t>(-1)) {
                iconv_close(cd);
                return std::string(candidate);
            }
        }
        return std::string("CP932");
    }();
    return name;
}

void DecodeRun(int codePage, const std::string& name, std::string_view in, std::u32string& out)
{
    IconvConverter& cd = Converter(Utf32Name, name);
    const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
    if (!cd.Valid()) {
        for (size_t i = 0; i < in.size(); i += BadSequenceLength(codePage, bytes + i, in.size() - i))
            out.push_back(U'?');
        return;
    }
    // iconv's interface takes a non-const input pointer but never writes through it.
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char32_t buffer[256];
    while (srcLeft > 0) {
        char* dst = reinterpret_cast<char*>(buffer);
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd.Handle(), &src, &srcLeft, &dst, &dstLeft);
        int error = errno;
        out.append(buffer, (sizeof buffer - dstLeft) / sizeof(char32_t));
        if (r != static_cast<size_t>(-1) || error == E2BIG)
            continue;
        // EILSEQ, or EINVAL for a character cut off by the end of the text.
        size_t bad = error == EINVAL ? srcLeft
                                     : BadSequenceLength(codePage, reinterpret_cast<const unsigned char*>(src), srcLeft);
        out.push_back(U'?');
        src += bad;
        srcLeft -= bad;
        iconv(cd.Handle(), nullptr, nullptr, nullptr, nullptr);
    }
}

void EncodeRun(int, const std::string& name, std::u32string_view in, std::string& out)
{
    IconvConverter& cd = Converter(name, Utf32Name);
    if (!cd.Valid()) {
        out.append(in.size(), '?');
        return;
    }
    static const char32_t question = U'?';
    char* src = const_cast<char*>(reinterpret_cast<const char*>(in.data()));
    size_t srcLeft = in.size() * sizeof(char32_t);
    char buffer[1024];
    bool flushed = false;
    while (!flushed) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        // With no input left, one more call writes whatever ends a shifted state.
        size_t r = srcLeft > 0 ? iconv(cd.Handle(), &src, &srcLeft, &dst, &dstLeft)
                               : iconv(cd.Handle(), nullptr, nullptr, &dst, &dstLeft);
        int error = errno;
        out.append(buffer, sizeof buffer - dstLeft);
        if (r != static_cast<size_t>(-1)) {
            flushed = srcLeft == 0 && dst == buffer;
            continue;
        }
        if (error == E2BIG)
            continue;
        // A character the target cannot hold: the target's own '?' stands for it.
        size_t bad = srcLeft < sizeof(char32_t) ? srcLeft : sizeof(char32_t);
        src += bad;
        srcLeft -= bad;
        char* q = const_cast<char*>(reinterpret_cast<const char*>(&question));
        size_t qLeft = sizeof question;
        dst = buffer;
        dstLeft = sizeof buffer;
        if (iconv(cd.Handle(), &q, &qLeft, &dst, &dstLeft) == static_cast<size_t>(-1))
            out.push_back('?');
        else
            out.append(buffer, sizeof buffer - dstLeft);
    }
}

char32_t FoldCase(char32_t c)
{
    return static_cast<char32_t>(std::towlower(std::towupper(static_cast<std::wint_t>(c))));
}

} // namespace CodePageSystem
