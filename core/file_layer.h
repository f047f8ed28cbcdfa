#pragma once
// The file layer's shared state as a whole: the scramble key and marker, the
// string tables' shared buffers and the extension-fallback table.

namespace QX20 {

// At exit: frees the scramble key and marker, the shared buffers and the fallback table.
void ReleaseFileLayer();

} // namespace QX20
