#pragma once
// The generator: page functions (bank_XX.cpp) and the dispatch tables
// (table.cpp) from checked listings.

#include <string>
#include <vector>

#include "listing.h"

namespace rcgen {

struct EmitOptions {
  bool trace = false;  // a call of rc_trace before every body, for debugging
};

// Writes OUTDIR/bank_XX.cpp for every bank with listings and OUTDIR/table.cpp.
// A file is rewritten only when its contents change.
bool emitAll(const std::vector<Page>& pages, const std::string& outDir, const EmitOptions& opt, std::string& err);

}  // namespace rcgen
