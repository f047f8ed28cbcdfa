#pragma once
// Marks the rasterizer's per-pixel loops: optimised and vectorised even in the
// test build, and on x86-64 cloned for AVX-512 (x86-64-v4) and AVX2 beside the
// SSE2 baseline, the clone picked once at load time. Never -march=native: the
// program runs anywhere. The loops are integer arithmetic, and floating-point
// contraction stays off (ISO mode), so every clone computes the same pixels.

#if defined(__x86_64__) && !defined(__clang__)
#define QX_GFX_HOT \
    __attribute__((target_clones("arch=x86-64-v4", "avx2", "default"), optimize("O3", "tree-vectorize")))
#else
#define QX_GFX_HOT
#endif
#define QX_GFX_INLINE inline __attribute__((always_inline))
