#pragma once
// Loading a drawable font by file name, the way the GUI's font cache makes
// each font it hands out; the cache itself (names looked up in the string
// table, one font per name) lives with the GUI.

namespace QX20 {

class CGImgFontR;
class CQXRenderer;

// Makes the data folder current, reads the image-font file (through the search
// folders, else under its fallback name) and makes a drawable font of it with
// the renderer. Answers the font with one reference for the caller, or null
// when the file cannot be read or the font's resources cannot be made. The
// loaded file's contents are let go in every case; the drawable font shares
// its glyph table and atlas.
CGImgFontR* LoadImgFontR(CQXRenderer* renderer, const char16_t* file);

} // namespace QX20
