#pragma once
// The shine button's glyph effects: pure functions from a 32-bit glyph (pixel words 0x00RRGGBB,
// its background the key colour) to the active and disabled looks, written into a copy of the
// same size. Only glyph pixels change; background pixels stay as the copy holds them.

#include "controls/shine_button/ShineSpdBtn.h"
#include "platform/graphics/DibImage.h"

#include <cstdint>

namespace ShineGlyph {

// The channels of a pixel word, and a pixel word from its channels.
inline int Red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
inline int Green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
inline int Blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
inline std::uint32_t Word(int r, int g, int b)
{
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

// Applies f to the three channel pairs of two pixel words.
template <class F>
std::uint32_t PerChannel(std::uint32_t a, std::uint32_t b, F f)
{
    return Word(f(Red(a), Red(b)), f(Green(a), Green(b)), f(Blue(a), Blue(b)));
}


// The active look of mode, in the shine colour (a pixel word).
void ApplyActiveImage(TActiveImageType mode, const TDibImage& src, std::uint32_t key, TDibImage& out, std::uint32_t shine);
// The disabled look of mode (diDefault is the edge mask, made apart), with the face colour.
void ApplyDisabledImage(TDisabledImageType mode, const TDibImage& src, std::uint32_t key, TDibImage& out, std::uint32_t face);
// White wherever a 2 x 2 block of the source has differing diagonals, on the black copy; the last
// row and column stay black. Every colour boundary counts, the background colour plays no part.
void EdgeMask(const TDibImage& src, TDibImage& out);

} // namespace ShineGlyph
