#include "sample_data.h"

namespace sampledata {

bool AddMotionShowcaseObjects(QX20::CGLevelFrame*) { return true; }

} // namespace sampledata
