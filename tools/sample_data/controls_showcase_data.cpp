#include "sample_data.h"

namespace sampledata {

bool WriteControlsShowcaseData() { return true; }

} // namespace sampledata
