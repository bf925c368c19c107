#pragma once
// The sample pages of tests/rc/listings, generated into namespace rc_samples.

#include "rc_runtime.h"

namespace rc_samples {
extern const RcChunkFn* const rc_banks[256];
extern const int32_t rc_insn_count;
extern const RcBodyBytes rc_bodyBytes[];
extern uint8_t rc_bodyOff[];
}  // namespace rc_samples

inline RcTables sampleTables() {
  return RcTables{rc_samples::rc_banks, rc_samples::rc_insn_count, rc_samples::rc_bodyBytes, rc_samples::rc_bodyOff};
}
