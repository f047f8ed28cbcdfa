#include "sample_data.h"

namespace sampledata {

bool WriteTextShowcaseData() { return true; }

} // namespace sampledata
