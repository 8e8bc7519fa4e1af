#pragma once
// Windows only: the system's fonts through GDI (GdiFonts.cpp), in standard types, since the
// system's headers and the graphics layer's own names (HDC, GetSysColor) cannot meet in one file.

#include <cstdint>
#include <string>
#include <vector>

struct TGdiFontRequest {
    std::wstring Name;
    int Em = 12;
    bool Bold = false;
    bool Italic = false;
    bool Fixed = false;
    bool Japanese = false; // asked for under the Japanese character set
};

struct TGdiFont {
    bool Found = false;
    std::wstring Family; // the face GDI chose
    int Index = 0; // the member of a font collection
    std::vector<std::uint8_t> Data; // the font file's bytes
    bool CoversJapanese = false;
    bool SyntheticBold = false;
    bool SyntheticItalic = false;
};

// The face for a request: the named face when the system has it (and it shows Japanese where
// Japanese is asked for by name or character set), else the Japanese faces (MS PGothic and its
// kin first, then any the system lists for the Japanese character set), else the system's own
// substitute for the name.
TGdiFont FindGdiFont(const TGdiFontRequest& request);
