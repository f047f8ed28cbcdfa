/*
 * Declares the constants, result codes and plain records that the software device and the engine
 * share. The constants are plain integers rather than enums, so any DWORD, UINT or BYTE field
 * compares against them directly. Most records carry default member initialisers, so a
 * default-constructed one starts empty, zero or identity. D3DVERTEXELEMENT9 and CVertexCT1 stay
 * bare aggregates. CVertexCT1 and kFvfCT1 describe the same 24-byte vertex, and GfxFormatBytes
 * maps a format to its pixel size.
 */
#pragma once
// Constants and plain records of the software graphics device. The values are
// the ones engine code written for Direct3D 9 / D3DX 9 passes and compares, so
// renderer code reads as it would against that interface.

#include <cstdint>

#include "platform/win_geometry.h"
#include "platform/win_types.h"

namespace qxplat {

using D3DFORMAT = uint32_t;
// Zero is the unset format; every record below that has a format field starts with it.
constexpr D3DFORMAT D3DFMT_UNKNOWN = 0;
constexpr D3DFORMAT D3DFMT_R8G8B8 = 20;
constexpr D3DFORMAT D3DFMT_A8R8G8B8 = 21;
constexpr D3DFORMAT D3DFMT_X8R8G8B8 = 22;
constexpr D3DFORMAT D3DFMT_R5G6B5 = 23;
constexpr D3DFORMAT D3DFMT_A8 = 28;
constexpr D3DFORMAT D3DFMT_L8 = 50;
// The depth and stencil formats, kept apart from the colour formats above.
constexpr D3DFORMAT D3DFMT_D16_LOCKABLE = 70;
constexpr D3DFORMAT D3DFMT_D32 = 71;
constexpr D3DFORMAT D3DFMT_D15S1 = 73;
constexpr D3DFORMAT D3DFMT_D24S8 = 75;
constexpr D3DFORMAT D3DFMT_D24X8 = 77;
constexpr D3DFORMAT D3DFMT_D24X4S4 = 79;
constexpr D3DFORMAT D3DFMT_D16 = 80;
constexpr D3DFORMAT D3DFMT_D32F_LOCKABLE = 82;
constexpr D3DFORMAT D3DFMT_D24FS8 = 83;

using D3DPOOL = uint32_t;
constexpr D3DPOOL D3DPOOL_DEFAULT = 0;
constexpr D3DPOOL D3DPOOL_MANAGED = 1;
constexpr D3DPOOL D3DPOOL_SYSTEMMEM = 2;
constexpr D3DPOOL D3DPOOL_SCRATCH = 3;

// Usage flags are separate bits, so a resource may combine them, e.g. RENDERTARGET | DYNAMIC =
// 0x201.
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;

// Lock flags are single bits as well and are ORed together by callers.
constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;
constexpr DWORD D3DLOCK_NO_DIRTY_UPDATE = 0x8000;

// Clear flags combine: TARGET | ZBUFFER | STENCIL = 0x7 clears all three.
constexpr DWORD D3DCLEAR_TARGET = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

constexpr DWORD D3DDEVTYPE_HAL = 1;
constexpr DWORD D3DDEVTYPE_REF = 2;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DSWAPEFFECT_DISCARD = 1;
constexpr DWORD D3DSWAPEFFECT_FLIP = 2;
constexpr DWORD D3DRTYPE_SURFACE = 1;
constexpr DWORD D3DRTYPE_TEXTURE = 3;
constexpr DWORD D3DBACKBUFFER_TYPE_MONO = 0;
constexpr UINT D3D_SDK_VERSION = 32;
constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x2;

// Zero is success; every error code below sets the top bit, the usual HRESULT failure bit, and
// shares the 0x8876 prefix.
constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = static_cast<HRESULT>(0x88760818u);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = static_cast<HRESULT>(0x88760827u);
constexpr HRESULT D3DERR_NOTFOUND = static_cast<HRESULT>(0x88760866u);
constexpr HRESULT D3DERR_MOREDATA = static_cast<HRESULT>(0x88760867u);
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_DEVICEREMOVED = static_cast<HRESULT>(0x88760870u);
constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

// Primitive types.
using D3DPRIMITIVETYPE = uint32_t;
// GfxVertexCount turns a primitive count into vertices by this type. For 10 primitives, a point
// list takes 10, a line list 20, a line strip 11, a triangle list 30, and strips and fans 12.
constexpr D3DPRIMITIVETYPE D3DPT_POINTLIST = 1;
constexpr D3DPRIMITIVETYPE D3DPT_LINELIST = 2;
constexpr D3DPRIMITIVETYPE D3DPT_LINESTRIP = 3;
constexpr D3DPRIMITIVETYPE D3DPT_TRIANGLELIST = 4;
constexpr D3DPRIMITIVETYPE D3DPT_TRIANGLESTRIP = 5;
constexpr D3DPRIMITIVETYPE D3DPT_TRIANGLEFAN = 6;

// Transform slots.
constexpr DWORD D3DTS_VIEW = 2;
constexpr DWORD D3DTS_PROJECTION = 3;
constexpr DWORD D3DTS_WORLD = 256;

// Render states.
constexpr DWORD D3DRS_ZENABLE = 7;
constexpr DWORD D3DRS_FILLMODE = 8;
constexpr DWORD D3DRS_SHADEMODE = 9;
constexpr DWORD D3DRS_ZWRITEENABLE = 14;
constexpr DWORD D3DRS_ALPHATESTENABLE = 15;
constexpr DWORD D3DRS_SRCBLEND = 19;
constexpr DWORD D3DRS_DESTBLEND = 20;
constexpr DWORD D3DRS_CULLMODE = 22;
constexpr DWORD D3DRS_ZFUNC = 23;
constexpr DWORD D3DRS_ALPHAREF = 24;
constexpr DWORD D3DRS_ALPHAFUNC = 25;
constexpr DWORD D3DRS_DITHERENABLE = 26;
constexpr DWORD D3DRS_ALPHABLENDENABLE = 27;
constexpr DWORD D3DRS_SPECULARENABLE = 29;
constexpr DWORD D3DRS_TEXTUREFACTOR = 60;
constexpr DWORD D3DRS_LIGHTING = 137;
constexpr DWORD D3DRS_CLIPPLANEENABLE = 152;
constexpr DWORD D3DRS_BLENDOP = 171;
// Bound on render state numbers; the largest listed, D3DRS_BLENDOP, is 171.
constexpr DWORD kRenderStateCount = 256;

constexpr DWORD D3DFILL_POINT = 1;
constexpr DWORD D3DFILL_WIREFRAME = 2;
constexpr DWORD D3DFILL_SOLID = 3;
constexpr DWORD D3DSHADE_FLAT = 1;
constexpr DWORD D3DSHADE_GOURAUD = 2;
constexpr DWORD D3DCULL_NONE = 1;
constexpr DWORD D3DCULL_CW = 2;
constexpr DWORD D3DCULL_CCW = 3;
constexpr DWORD D3DZB_FALSE = 0;
constexpr DWORD D3DZB_TRUE = 1;

// Comparison functions, numbered from NEVER = 1 to ALWAYS = 8.
constexpr DWORD D3DCMP_NEVER = 1;
constexpr DWORD D3DCMP_LESS = 2;
constexpr DWORD D3DCMP_EQUAL = 3;
constexpr DWORD D3DCMP_LESSEQUAL = 4;
constexpr DWORD D3DCMP_GREATER = 5;
constexpr DWORD D3DCMP_NOTEQUAL = 6;
constexpr DWORD D3DCMP_GREATEREQUAL = 7;
constexpr DWORD D3DCMP_ALWAYS = 8;

// Blend factors, the values D3DRS_SRCBLEND and D3DRS_DESTBLEND take.
constexpr DWORD D3DBLEND_ZERO = 1;
constexpr DWORD D3DBLEND_ONE = 2;
constexpr DWORD D3DBLEND_SRCCOLOR = 3;
constexpr DWORD D3DBLEND_INVSRCCOLOR = 4;
constexpr DWORD D3DBLEND_SRCALPHA = 5;
constexpr DWORD D3DBLEND_INVSRCALPHA = 6;
constexpr DWORD D3DBLEND_DESTALPHA = 7;
constexpr DWORD D3DBLEND_INVDESTALPHA = 8;
constexpr DWORD D3DBLEND_DESTCOLOR = 9;
constexpr DWORD D3DBLEND_INVDESTCOLOR = 10;
constexpr DWORD D3DBLEND_SRCALPHASAT = 11;

constexpr DWORD D3DBLENDOP_ADD = 1;
constexpr DWORD D3DBLENDOP_SUBTRACT = 2;
constexpr DWORD D3DBLENDOP_REVSUBTRACT = 3;
constexpr DWORD D3DBLENDOP_MIN = 4;
constexpr DWORD D3DBLENDOP_MAX = 5;

// Texture-stage states.
constexpr DWORD D3DTSS_COLOROP = 1;
constexpr DWORD D3DTSS_COLORARG1 = 2;
constexpr DWORD D3DTSS_COLORARG2 = 3;
constexpr DWORD D3DTSS_ALPHAOP = 4;
constexpr DWORD D3DTSS_ALPHAARG1 = 5;
constexpr DWORD D3DTSS_ALPHAARG2 = 6;
constexpr DWORD D3DTSS_TEXCOORDINDEX = 11;
constexpr DWORD D3DTSS_CONSTANT = 32;
// One more than the highest stage state listed, D3DTSS_CONSTANT = 32, so each stage state value is
// an index below it.
constexpr DWORD kStageStateCount = 33;
// Sizes GfxVertexLayout::tex. Texture coordinate sets past the second are not recorded by the
// layout builders.
constexpr DWORD kStageCount = 2;
// User clip planes the device offers.
constexpr int kGfxMaxClipPlanes = 6;
// Largest texture or surface side; keeps every size product far from overflow.
constexpr UINT kGfxMaxSide = 16384;

constexpr DWORD D3DTOP_DISABLE = 1;
constexpr DWORD D3DTOP_SELECTARG1 = 2;
constexpr DWORD D3DTOP_SELECTARG2 = 3;
constexpr DWORD D3DTOP_MODULATE = 4;
constexpr DWORD D3DTOP_MODULATE2X = 5;
constexpr DWORD D3DTOP_MODULATE4X = 6;
constexpr DWORD D3DTOP_ADD = 7;
constexpr DWORD D3DTOP_ADDSIGNED = 8;
constexpr DWORD D3DTOP_ADDSIGNED2X = 9;
constexpr DWORD D3DTOP_SUBTRACT = 10;
constexpr DWORD D3DTOP_ADDSMOOTH = 11;

constexpr DWORD D3DTA_DIFFUSE = 0;
constexpr DWORD D3DTA_CURRENT = 1;
constexpr DWORD D3DTA_TEXTURE = 2;
constexpr DWORD D3DTA_TFACTOR = 3;
constexpr DWORD D3DTA_CONSTANT = 6;
// The low four bits pick the argument source, and COMPLEMENT and ALPHAREPLICATE are modifier bits
// above them. For example, D3DTA_TEXTURE | D3DTA_COMPLEMENT = 0x12 still selects 2 after masking.
constexpr DWORD D3DTA_SELECTMASK = 0xF;
constexpr DWORD D3DTA_COMPLEMENT = 0x10;
constexpr DWORD D3DTA_ALPHAREPLICATE = 0x20;

// Sampler states.
constexpr DWORD D3DSAMP_ADDRESSU = 1;
constexpr DWORD D3DSAMP_ADDRESSV = 2;
constexpr DWORD D3DSAMP_MAGFILTER = 5;
constexpr DWORD D3DSAMP_MINFILTER = 6;
constexpr DWORD D3DSAMP_MIPFILTER = 7;
constexpr DWORD kSamplerStateCount = 14;

constexpr DWORD D3DTADDRESS_WRAP = 1;
constexpr DWORD D3DTADDRESS_MIRROR = 2;
constexpr DWORD D3DTADDRESS_CLAMP = 3;
constexpr DWORD D3DTEXF_NONE = 0;
constexpr DWORD D3DTEXF_POINT = 1;
constexpr DWORD D3DTEXF_LINEAR = 2;

// Flexible vertex format bits.
constexpr DWORD D3DFVF_XYZ = 0x002;
constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
// The texture-set count lives in bits 8 to 11 (TEX1 is 1, TEX2 is 2); GfxLayoutFromFvf reads it as
// (fvf >> 8) & 0xF.
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;

// Vertex declaration element types and usages.
constexpr BYTE D3DDECLTYPE_FLOAT1 = 0;
constexpr BYTE D3DDECLTYPE_FLOAT2 = 1;
constexpr BYTE D3DDECLTYPE_FLOAT3 = 2;
constexpr BYTE D3DDECLTYPE_FLOAT4 = 3;
// The highest type the layout code sizes; GfxLayoutFromDecl skips any element whose type is
// larger.
constexpr BYTE D3DDECLTYPE_D3DCOLOR = 4;
// Marks the terminating element returned by D3DDECL_END.
constexpr BYTE D3DDECLTYPE_UNUSED = 17;
constexpr BYTE D3DDECLMETHOD_DEFAULT = 0;
constexpr BYTE D3DDECLUSAGE_POSITION = 0;
constexpr BYTE D3DDECLUSAGE_NORMAL = 3;
constexpr BYTE D3DDECLUSAGE_TEXCOORD = 5;
constexpr BYTE D3DDECLUSAGE_POSITIONT = 9;
constexpr BYTE D3DDECLUSAGE_COLOR = 10;

// D3DX constants.
constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
// All ones, and all ones minus one, serve as sentinel sizes far above kGfxMaxSide, so they never
// collide with a real width.
constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;
constexpr DWORD D3DXIFF_BMP = 0;
constexpr DWORD D3DXIFF_JPG = 1;
constexpr DWORD D3DXIFF_TGA = 2;
constexpr DWORD D3DXIFF_PNG = 3;

// Major goes in bits 8 to 15 and minor in the low byte under the 0xFFFE0000 prefix. For example,
// (2, 0) gives 0xFFFE0200 and (3, 0) gives 0xFFFE0300, so versions compare in order.
constexpr DWORD VertexShaderVersion(int major, int minor) {
    return 0xFFFE0000u | (static_cast<DWORD>(major) << 8) | static_cast<DWORD>(minor);
}

// Row-vector matrix: a point transforms as p' = p x M, translation in row 3.
struct D3DMATRIX {
    // Defaults to identity, so an unset transform leaves points unchanged.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct D3DVECTOR4 {
    float x = 0, y = 0, z = 0, w = 0;
};
struct D3DVECTOR2 {
    float x = 0, y = 0;
};

struct D3DVIEWPORT9 {
    DWORD X = 0, Y = 0, Width = 0, Height = 0;
    // Depth range defaults to the full 0..1.
    float MinZ = 0.0f, MaxZ = 1.0f;
};

struct D3DDISPLAYMODE {
    UINT Width = 0, Height = 0, RefreshRate = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
};

struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth = 0;
    UINT BackBufferHeight = 0;
    D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
    UINT BackBufferCount = 0;
    DWORD MultiSampleType = 0;
    DWORD MultiSampleQuality = 0;
    DWORD SwapEffect = 0;
    HWND hDeviceWindow = nullptr;
    BOOL Windowed = 0;
    BOOL EnableAutoDepthStencil = 0;
    D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    DWORD Flags = 0;
    UINT FullScreen_RefreshRateInHz = 0;
    UINT PresentationInterval = 0;
};

struct D3DADAPTER_IDENTIFIER9 {
    char Driver[512] = {};
    char Description[512] = {};
    char DeviceName[32] = {};
    DWORD VendorId = 0, DeviceId = 0, SubSysId = 0, Revision = 0;
};

// The caps the engine reads; everything else of the original record is left out.
struct D3DCAPS9 {
    // Defaults to HAL with all limits zero until filled in.
    DWORD DeviceType = D3DDEVTYPE_HAL;
    UINT AdapterOrdinal = 0;
    DWORD TextureCaps = 0;
    DWORD MaxTextureWidth = 0, MaxTextureHeight = 0;
    DWORD MaxStreams = 0, MaxStreamStride = 0;
    DWORD VertexShaderVersion = 0, MaxVertexShaderConst = 0;
    DWORD PixelShaderVersion = 0;
    float PixelShader1xMaxValue = 0.0f;
    DWORD MaxVShaderInstructionsExecuted = 0, MaxPShaderInstructionsExecuted = 0;
    DWORD MaxVertexShader30InstructionSlots = 0, MaxPixelShader30InstructionSlots = 0;
    DWORD MaxSimultaneousTextures = 0, NumSimultaneousRTs = 0;
    DWORD MaxUserClipPlanes = 0;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    DWORD Type = D3DRTYPE_SURFACE;
    DWORD Usage = 0;
    D3DPOOL Pool = D3DPOOL_DEFAULT;
    UINT Width = 0, Height = 0;
};
struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    DWORD Usage = 0;
    D3DPOOL Pool = D3DPOOL_DEFAULT;
    UINT Size = 0;
    DWORD FVF = 0;
};

struct D3DLOCKED_RECT {
    // Bytes from the start of one row to the next.
    int32_t Pitch = 0;
    void* pBits = nullptr;
};

// No default initialisers, so element arrays can be brace-initialised and ended with
// D3DDECL_END().
struct D3DVERTEXELEMENT9 {
    WORD Stream;
    WORD Offset;
    BYTE Type;
    BYTE Method;
    BYTE Usage;
    BYTE UsageIndex;
};
// Stream 0xFF marks the end. GfxLayoutFromDecl skips this element because its stream is not 0.
constexpr D3DVERTEXELEMENT9 D3DDECL_END() { return {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}; }

struct D3DXIMAGE_INFO {
    // Depth and MipLevels default to 1: a flat image with a single level.
    UINT Width = 0, Height = 0, Depth = 1, MipLevels = 1;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    DWORD ResourceType = D3DRTYPE_TEXTURE;
    DWORD ImageFileFormat = 0;
};

// The one vertex of all 2D drawing: position, ARGB colour, one texture coordinate.
struct CVertexCT1 {
    float x, y, z;
    uint32_t color;
    float u, v;
};
// Six 4-byte fields with no padding; the layout must match kFvfCT1.
static_assert(sizeof(CVertexCT1) == 24, "CVertexCT1 is 24 bytes");
// GfxLayoutFromFvf traces this as position at 0 (12 bytes), colour at 12, the single texture set
// at 16, and size 24, the same as the struct.
constexpr DWORD kFvfCT1 = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Bytes per pixel of the formats a texture or surface may hold here; 0 otherwise.
int GfxFormatBytes(D3DFORMAT format);

} // namespace qxplat
