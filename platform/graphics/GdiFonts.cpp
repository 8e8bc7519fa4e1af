// The font lookup on Windows: the system's own font list through GDI. A face is asked for by its
// name as the form gives it ("ＭＳ Ｐゴシック"); when the system has no such face, or the face
// cannot show Japanese where Japanese is asked for, the Japanese faces follow (MS PGothic and its
// kin first, then any face the system lists for the Japanese character set). GDI then hands over
// the font file's bytes (GetFontData), which FreeType draws like any other font: the text looks
// the same as on Linux for the same face, and no font folder or registry key has to be read.
// Of a font collection (.ttc) the member is the one whose name table GDI reports.

#include "platform/graphics/GdiFonts.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

// The Japanese system faces and, for each, the faces that stand in for it where the system lacks
// it, best first: the proportional Gothic faces for the proportional ones, the fixed-pitch faces
// for the fixed-pitch ones, then the same of the other kind.
const wchar_t* const ProportionalGothic[] = { L"ＭＳ Ｐゴシック", L"MS PGothic", L"ＭＳ ＵＩ Gothic", L"MS UI Gothic",
    L"Meiryo", L"Yu Gothic UI", L"IPAPGothic" };
const wchar_t* const FixedGothic[] = { L"ＭＳ ゴシック", L"MS Gothic", L"IPAGothic" };
const wchar_t* const ProportionalMincho[] = { L"ＭＳ Ｐ明朝", L"MS PMincho", L"IPAPMincho" };
const wchar_t* const FixedMincho[] = { L"ＭＳ 明朝", L"MS Mincho", L"IPAMincho" };

struct TFaceFamily {
    std::vector<const wchar_t*> Names;
    std::vector<const wchar_t*> StandIns;
};

template <size_t N>
std::vector<const wchar_t*> List(const wchar_t* const (&faces)[N])
{
    return std::vector<const wchar_t*>(faces, faces + N);
}

template <size_t N, size_t M>
std::vector<const wchar_t*> Join(const wchar_t* const (&a)[N], const wchar_t* const (&b)[M])
{
    std::vector<const wchar_t*> faces = List(a);
    faces.insert(faces.end(), b, b + M);
    return faces;
}

const std::vector<TFaceFamily>& FaceFamilies()
{
    static const std::vector<TFaceFamily> families = {
        { List(ProportionalGothic), Join(ProportionalGothic, FixedGothic) },
        { List(FixedGothic), Join(FixedGothic, ProportionalGothic) },
        { List(ProportionalMincho), Join(ProportionalMincho, FixedMincho) },
        { List(FixedMincho), Join(FixedMincho, FixedGothic) },
    };
    return families;
}

constexpr DWORD TableTag(char a, char b, char c, char d)
{
    // GetFontData takes the tag with its first letter in the lowest byte.
    return static_cast<DWORD>(static_cast<unsigned char>(a)) | (static_cast<DWORD>(static_cast<unsigned char>(b)) << 8)
        | (static_cast<DWORD>(static_cast<unsigned char>(c)) << 16) | (static_cast<DWORD>(static_cast<unsigned char>(d)) << 24);
}

class TScreenDC {
public:
    TScreenDC() : FDC(::CreateCompatibleDC(nullptr)) { }
    ~TScreenDC()
    {
        if (FDC)
            ::DeleteDC(FDC);
    }
    TScreenDC(const TScreenDC&) = delete;
    TScreenDC& operator=(const TScreenDC&) = delete;
    HDC Get() const { return FDC; }

private:
    HDC FDC;
};

class TSelectedFont {
public:
    TSelectedFont(HDC dc, const LOGFONTW& lf) : FDC(dc), FFont(::CreateFontIndirectW(&lf))
    {
        FOld = FFont ? ::SelectObject(FDC, FFont) : nullptr;
    }
    ~TSelectedFont()
    {
        if (FOld)
            ::SelectObject(FDC, FOld);
        if (FFont)
            ::DeleteObject(FFont);
    }
    TSelectedFont(const TSelectedFont&) = delete;
    TSelectedFont& operator=(const TSelectedFont&) = delete;
    bool Valid() const { return FFont && FOld; }

private:
    HDC FDC;
    HFONT FFont;
    HGDIOBJ FOld = nullptr;
};

bool SameFace(const std::wstring& a, const std::wstring& b)
{
    return ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE | NORM_IGNOREWIDTH, a.c_str(), static_cast<int>(a.size()),
               b.c_str(), static_cast<int>(b.size()))
        == CSTR_EQUAL;
}

int CALLBACK CollectFamily(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM param)
{
    auto* names = reinterpret_cast<std::vector<std::wstring>*>(param);
    // Outline fonts only (FreeType cannot use the system's bitmap fonts' resources), and never the
    // vertical-writing faces, whose names start with '@'.
    if ((type & TRUETYPE_FONTTYPE) && lf->lfFaceName[0] != L'@')
        names->push_back(lf->lfFaceName);
    return 1;
}

// The outline families the system lists under a name (or all of a character set for "").
std::vector<std::wstring> Families(HDC dc, const std::wstring& name, BYTE charset)
{
    LOGFONTW lf {};
    lf.lfCharSet = charset;
    if (name.size() >= LF_FACESIZE)
        return {};
    std::wcscpy(lf.lfFaceName, name.c_str());
    std::vector<std::wstring> names;
    ::EnumFontFamiliesExW(dc, &lf, CollectFamily, reinterpret_cast<LPARAM>(&names), 0);
    return names;
}

bool HasFamily(HDC dc, const std::wstring& name)
{
    for (const std::wstring& family : Families(dc, name, DEFAULT_CHARSET))
        if (SameFace(family, name))
            return true;
    return false;
}

std::vector<std::uint8_t> FontData(HDC dc, DWORD table)
{
    DWORD size = ::GetFontData(dc, table, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0)
        return {};
    std::vector<std::uint8_t> data(size);
    if (::GetFontData(dc, table, 0, data.data(), size) != size)
        return {};
    return data;
}

std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t { p[0] } << 24) | (std::uint32_t { p[1] } << 16) | (std::uint32_t { p[2] } << 8) | p[3];
}

std::uint16_t BigEndian16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// The member of a font collection whose name table is name: the collection's header lists each
// member's table directory, whose 'name' entry gives offset and length in the file.
int CollectionIndex(const std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& name)
{
    if (file.size() < 12 || std::memcmp(file.data(), "ttcf", 4) != 0 || name.empty())
        return 0;
    const std::uint32_t count = BigEndian32(&file[8]);
    for (std::uint32_t i = 0; i < count && 12 + 4 * (i + 1) <= file.size(); ++i) {
        const std::uint32_t directory = BigEndian32(&file[12 + 4 * i]);
        if (directory + 12 > file.size())
            continue;
        const std::uint16_t tables = BigEndian16(&file[directory + 4]);
        for (std::uint16_t t = 0; t < tables; ++t) {
            const size_t entry = directory + 12 + 16 * size_t { t };
            if (entry + 16 > file.size())
                break;
            if (std::memcmp(&file[entry], "name", 4) != 0)
                continue;
            const std::uint32_t offset = BigEndian32(&file[entry + 8]);
            const std::uint32_t length = BigEndian32(&file[entry + 12]);
            if (length == name.size() && size_t { offset } + length <= file.size()
                && std::memcmp(&file[offset], name.data(), length) == 0)
                return static_cast<int>(i);
        }
    }
    return 0;
}

LOGFONTW LogFont(const std::wstring& face, const TGdiFontRequest& request)
{
    LOGFONTW lf {};
    lf.lfHeight = -request.Em;
    lf.lfWeight = request.Bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = request.Italic ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfQuality = ANTIALIASED_QUALITY;
    lf.lfPitchAndFamily = static_cast<BYTE>(request.Fixed ? FIXED_PITCH : DEFAULT_PITCH);
    std::wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return lf;
}

// What GDI gives for face: its file's bytes and what the face can do. False when the system has
// no outline data for it.
bool Describe(HDC dc, const std::wstring& face, const TGdiFontRequest& request, TGdiFont& match)
{
    TSelectedFont selected(dc, LogFont(face, request));
    if (!selected.Valid())
        return false;
    wchar_t chosen[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, chosen);
    std::vector<std::uint8_t> file = FontData(dc, TableTag('t', 't', 'c', 'f'));
    const bool collection = !file.empty();
    if (!collection)
        file = FontData(dc, 0);
    if (file.empty())
        return false;
    match.Index = collection ? CollectionIndex(file, FontData(dc, TableTag('n', 'a', 'm', 'e'))) : 0;
    match.Family = chosen;
    match.Data = std::move(file);

    WORD glyph = 0xFFFF;
    match.CoversJapanese = ::GetGlyphIndicesW(dc, L"\u3042", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF;
    // The face's own weight and slant (its OS/2 table): GDI would simulate what it lacks.
    int weight = FW_NORMAL;
    bool italic = false;
    std::vector<std::uint8_t> os2 = FontData(dc, TableTag('O', 'S', '/', '2'));
    if (os2.size() >= 64) {
        weight = BigEndian16(&os2[4]);
        italic = (BigEndian16(&os2[62]) & 0x0201) != 0; // ITALIC or OBLIQUE
    }
    match.SyntheticBold = request.Bold && weight < FW_SEMIBOLD;
    match.SyntheticItalic = request.Italic && !italic;
    match.Found = true;
    return true;
}

// The faces that stand in for name, best first (the proportional Gothic faces for a name the
// system does not know as Japanese).
std::vector<const wchar_t*> StandIns(const std::wstring& name)
{
    for (const TFaceFamily& family : FaceFamilies())
        for (const wchar_t* known : family.Names)
            if (SameFace(name, known))
                return family.StandIns;
    return FaceFamilies().front().StandIns;
}

bool KnownJapaneseName(const std::wstring& name)
{
    for (const TFaceFamily& family : FaceFamilies())
        for (const wchar_t* known : family.Names)
            if (SameFace(name, known))
                return true;
    return false;
}

} // namespace

TGdiFont FindGdiFont(const TGdiFontRequest& request)
{
    TScreenDC dc;
    TGdiFont match;
    if (!dc.Get())
        return match;
    const std::wstring& name = request.Name;
    const bool japaneseName = std::any_of(name.begin(), name.end(), [](wchar_t c) { return c >= 0x80; })
        || KnownJapaneseName(name);
    const bool wantJapanese = japaneseName || request.Japanese;

    if (!name.empty() && HasFamily(dc.Get(), name) && Describe(dc.Get(), name, request, match)
        && (match.CoversJapanese || !wantJapanese))
        return match;
    if (wantJapanese) {
        TGdiFont japanese;
        for (const wchar_t* face : StandIns(name))
            if (HasFamily(dc.Get(), face) && Describe(dc.Get(), face, request, japanese) && japanese.CoversJapanese)
                return japanese;
        for (const std::wstring& face : Families(dc.Get(), L"", SHIFTJIS_CHARSET))
            if (Describe(dc.Get(), face, request, japanese) && japanese.CoversJapanese)
                return japanese;
    }
    // The system's choice for the name (its substitute for an unknown face).
    if (!match.Found)
        Describe(dc.Get(), name, request, match);
    return match;
}
