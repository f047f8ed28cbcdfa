#include "sample_data.h"

namespace sampledata {

bool WriteSceneShowcaseData() { return true; }

} // namespace sampledata
