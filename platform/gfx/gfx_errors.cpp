/*
 * Maps device result codes to their symbolic names and one-sentence descriptions for log lines.
 * One constant table holds both, and both public lookups search it through Find. A code missing
 * from the table gets a fixed fallback string. Every returned pointer is a string literal with
 * static storage, so callers never free it.
 */
#include "platform/gfx/gfx_errors.h"

namespace qxplat {

namespace {

struct ErrorText {
    HRESULT code;
    const char16_t* name;
    const char16_t* description;
};

// Find returns the first entry that matches, so if two entries shared a code, the later one would
// never be reached.
constexpr ErrorText kErrors[] = {
    {D3D_OK, u"S_OK", u"The call succeeded."},
    {S_FALSE, u"S_FALSE", u"The call succeeded with nothing to do."},
    {E_FAIL, u"E_FAIL", u"An undetermined error occurred."},
    {E_INVALIDARG, u"E_INVALIDARG", u"An invalid argument was passed."},
    {E_OUTOFMEMORY, u"E_OUTOFMEMORY", u"Memory could not be allocated."},
    {E_NOTIMPL, u"E_NOTIMPL", u"The operation is not implemented."},
    {D3DERR_DEVICELOST, u"D3DERR_DEVICELOST",
     u"The device has been lost and cannot be reset yet; nothing can be rendered."},
    {D3DERR_DEVICENOTRESET, u"D3DERR_DEVICENOTRESET", u"The device has been lost and can be reset now."},
    {D3DERR_INVALIDCALL, u"D3DERR_INVALIDCALL", u"The call is invalid: a parameter or the device state is wrong."},
    {D3DERR_NOTAVAILABLE, u"D3DERR_NOTAVAILABLE", u"The queried format or technique is not available."},
    {D3DERR_OUTOFVIDEOMEMORY, u"D3DERR_OUTOFVIDEOMEMORY", u"There is not enough display memory for the call."},
    {D3DERR_DRIVERINTERNALERROR, u"D3DERR_DRIVERINTERNALERROR", u"The driver reported an internal error."},
    {D3DERR_DEVICEREMOVED, u"D3DERR_DEVICEREMOVED", u"The device has been removed."},
    {D3DERR_NOTFOUND, u"D3DERR_NOTFOUND", u"The requested item was not found."},
    {D3DERR_MOREDATA, u"D3DERR_MOREDATA", u"More data is available than the buffer holds."},
    {D3DERR_WRONGTEXTUREFORMAT, u"D3DERR_WRONGTEXTUREFORMAT", u"The pixel format of the texture is not supported."},
    {D3DXERR_INVALIDDATA, u"D3DXERR_INVALIDDATA", u"The data is invalid."},
};

// Linear scan of the table. It returns null for a code that is absent, and each caller turns that
// null into its own fallback text.
const ErrorText* Find(HRESULT hr) {
    for (const ErrorText& e : kErrors)
        if (e.code == hr) return &e;
    return nullptr;
}

} // namespace

const char16_t* GfxErrorString(HRESULT hr) {
    const ErrorText* e = Find(hr);
    return e ? e->name : u"Unknown";
}

const char16_t* GfxErrorDescription(HRESULT hr) {
    const ErrorText* e = Find(hr);
    return e ? e->description : u"n/a";
}

} // namespace qxplat
