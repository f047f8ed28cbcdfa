#include "sample_data.h"

namespace sampledata {

bool WriteHuntData() { return true; }

} // namespace sampledata
