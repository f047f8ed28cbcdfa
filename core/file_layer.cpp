/*
 * Frees the file layer's shared state at exit, one part per call.
 */
#include "core/file_layer.h"

#include "core/ext_fallback.h"
#include "core/scramble.h"
#include "core/str_loc_table.h"

namespace QX20 {

void ReleaseFileLayer() {
    FreeScrambleState();
    FreeStrLocTableBuffers();
    FreeExtFallbackTable();
}

} // namespace QX20
