#include "sample_data.h"

namespace sampledata {

bool WriteMediaShowcaseData() { return true; }

} // namespace sampledata
