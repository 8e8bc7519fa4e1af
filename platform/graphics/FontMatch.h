#pragma once
// The system's half of the font engine (internal to FontEngine.cpp and the per-system files
// FontMatchFontconfig.cpp and FontMatchWindows.cpp): which font file answers a font request.

#include "platform/graphics/FontEngine.h"

namespace FontMatch {
// The em size a font request asks for before the face is known: a positive (cell) height is
// a first guess only, refined once the face's proportions are known.
int RequestedEm(int height);
// Called when an engine is made.
void Init();
// The face for a font request (key: the engine's key of the request), with whether it shows
// Japanese and which styles must be synthesised; an empty File when no face could be found.
TFontEngine::TMatch Find(const std::string& key, const TFontSpec& spec);
} // namespace FontMatch
