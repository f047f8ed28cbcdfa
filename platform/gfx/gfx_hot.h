#pragma once
// Marks the rasterizer's per-run set-up loops. The per-pixel arithmetic lives
// in the span loops (gfx_span.h), which pick their instruction set at run time;
// everything marked here is one plain build for every machine.

#if defined(__GNUC__) && !defined(__clang__)
#define QX_GFX_HOT __attribute__((hot))
#else
#define QX_GFX_HOT
#endif
#define QX_GFX_INLINE inline __attribute__((always_inline))
