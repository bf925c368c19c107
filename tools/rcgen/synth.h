#pragma once
// Synthetic listings at the game's full scale: random valid instruction
// sequences in all four modes on the game's 242 pages, with their figures,
// so the toolchain (checker, generator, the build of the generated code and
// the equivalence harness) can be measured before the real pages arrive.

#include <cstdint>
#include <string>

namespace rcgen {

struct SynthOptions {
  int bodies = 55000;   // about this many over all pages
  uint32_t seed = 1;
  int pages = 242;      // the first N game pages (a slice for quick runs)
};

struct SynthResult {
  int pages = 0, bodies = 0, unknown = 0;
  int perMode[4] = {0, 0, 0, 0};
};

// Writes DIR/<bank>/<page>.s, replacing earlier synthetic listings there;
// fails, touching nothing, when DIR holds any other listing. The listings
// pass the checker; pages of bank $00 that show a bank $80 page get the same
// bytes.
bool synthListings(const std::string& dir, const SynthOptions& opt, SynthResult& res, std::string& err);

}  // namespace rcgen
