#pragma once
// The generator: page functions (bank_XX.cpp) and the dispatch tables
// (table.cpp) from checked listings.

#include <string>
#include <vector>

#include "listing.h"

namespace rcgen {

struct EmitOptions {
  bool trace = false;  // a call of rc_traceHook before every body, for debugging
  // When set, everything generated lives in this namespace, so that a test
  // can link sample pages beside the game's (rc_icount stays shared).
  std::string ns;
};

// The bytes a body was built for: the opcode and every operand byte the page
// compiles in (mask bit i set for byte i); immediates read at run time are
// not compiled in and their bits are clear.
struct RcBytes {
  int length = 0;
  uint8_t mask = 0;
  uint8_t bytes[4] = {0, 0, 0, 0};
};
RcBytes bodyBytes(const Page& p, const Insn& in, int mode);

// rc_chunk_XXXX with XXXX = bank * 64 + page in lower-case hex.
std::string chunkName(uint8_t bank, int page);

// Writes OUTDIR/bank_XX.cpp for every bank with listings and OUTDIR/table.cpp.
// A file is rewritten only when its contents change.
bool emitAll(const std::vector<Page>& pages, const std::string& outDir, const EmitOptions& opt, std::string& err);

}  // namespace rcgen
