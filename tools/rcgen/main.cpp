// rcgen: checks the page listings and writes the page functions.
//   rcgen --check DIR            check every DIR/*/*.s, print per-page results
//   rcgen --gen DIR OUTDIR [--trace] [--namespace NAME]
//                                check, then write OUTDIR/bank_XX_YYYY.cpp (one per
//                                page), bank_XX.cpp (one per bank) and table.cpp
//   rcgen --synth DIR [--bodies N] [--seed N] [--pages N]
//                                write synthetic listings of the game's pages (the
//                                full-scale rehearsal), then check them
// Exit status 0 when every listing passes, 1 otherwise.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "emit.h"
#include "listing.h"
#include "rcasm.h"
#include "synth.h"

using namespace rcgen;

static int usage(FILE* to, int status) {
  fprintf(to,
          "usage: rcgen --check DIR\n"
          "       rcgen --gen DIR OUTDIR [--trace] [--namespace NAME]\n"
          "       rcgen --synth DIR [--bodies N] [--seed N] [--pages N]\n");
  return status;
}

static bool checkAll(const std::string& dir, std::vector<Page>& pages, bool verbose) {
  std::vector<Diag> diags;
  bool ok = loadListings(dir, pages, diags);
  ok = checkPages(pages, diags) && ok;
  // One ROM image holds every page: listings that fix one byte differently
  // (a page seen through banks $00 and $80, say) cannot both be right.
  AsmImage img;
  ok = assemble(pages, img, diags) && ok;
  int choices = 0, conflicts = 0, bodies = 0, failed = 0;
  for (const Page& p : pages) {
    int errs = 0;
    for (const Diag& d : diags)
      if (d.file == p.path) errs++;
    choices += p.choices;
    conflicts += p.conflicts;
    bodies += p.bodies();
    if (errs) failed++;
    if (verbose || errs) {
      printf("%-12s %s: %d bodies (m0=%d m1=%d m2=%d m3=%d), %d choice:, %d conflict:", p.name.c_str(),
             errs ? "FAIL" : "ok", p.bodies(), p.bodiesIn(0), p.bodiesIn(1), p.bodiesIn(2), p.bodiesIn(3),
             p.choices, p.conflicts);
      if (p.unknownEntries()) printf(", %d not determinable", p.unknownEntries());
      if (p.incomplete()) printf(", incomplete");
      if (errs) printf(", %d error%s", errs, errs == 1 ? "" : "s");
      printf("\n");
    }
  }
  for (const Diag& d : diags) printf("%s\n", formatDiag(d).c_str());
  printf("rcgen: %zu pages, %d bodies, %d choice: marks, %d conflict: marks; %s\n", pages.size(), bodies, choices,
         conflicts, ok ? "all pass" : (std::to_string(failed) + " failed, " + std::to_string(diags.size()) + " errors").c_str());
  if (verbose) {
    for (const Page& p : pages) {
      if (!p.incomplete()) continue;
      std::string pending;
      for (const Share& s : p.shares)
        if (s.pending) pending += (pending.empty() ? "" : ", ") + s.name;
      printf("incomplete: %s (pending: %s)\n", p.name.c_str(), pending.c_str());
    }
    printf("%s\n", coverageLine(pages).c_str());
  }
  return ok;
}

int main(int argc, char** argv) {
  if (argc >= 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) return usage(stdout, 0);
  if (argc == 3 && strcmp(argv[1], "--check") == 0) {
    std::vector<Page> pages;
    return checkAll(argv[2], pages, true) ? 0 : 1;
  }
  if (argc >= 4 && strcmp(argv[1], "--gen") == 0) {
    EmitOptions opt;
    for (int i = 4; i < argc; i++) {
      if (strcmp(argv[i], "--trace") == 0) {
        opt.trace = true;
      } else if (strcmp(argv[i], "--namespace") == 0 && i + 1 < argc) {
        opt.ns = argv[++i];
      } else {
        return usage(stderr, 2);
      }
    }
    std::vector<Page> pages;
    if (!checkAll(argv[2], pages, false)) return 1;
    std::string err;
    if (!emitAll(pages, argv[3], opt, err)) {
      fprintf(stderr, "rcgen: %s\n", err.c_str());
      return 1;
    }
    return 0;
  }
  if (argc >= 3 && strcmp(argv[1], "--synth") == 0) {
    SynthOptions opt;
    for (int i = 3; i < argc; i += 2) {  // option, value
      int* field = strcmp(argv[i], "--bodies") == 0 ? &opt.bodies
                   : strcmp(argv[i], "--pages") == 0 ? &opt.pages
                                                     : nullptr;
      char* end = nullptr;
      long v = i + 1 < argc ? strtol(argv[i + 1], &end, 10) : -1;
      bool number = i + 1 < argc && end && *end == 0 && v >= 0 && v <= 10000000;
      if (field && number) {
        *field = int(v);
      } else if (strcmp(argv[i], "--seed") == 0 && number) {
        opt.seed = uint32_t(v);
      } else {
        return usage(stderr, 2);
      }
    }
    SynthResult res;
    std::string err;
    if (!synthListings(argv[2], opt, res, err)) {
      fprintf(stderr, "rcgen: %s\n", err.c_str());
      return 1;
    }
    printf("rcgen: wrote %d synthetic pages, %d bodies (m0=%d m1=%d m2=%d m3=%d), %d not determinable\n", res.pages,
           res.bodies, res.perMode[0], res.perMode[1], res.perMode[2], res.perMode[3], res.unknown);
    std::vector<Page> pages;
    return checkAll(argv[2], pages, false) ? 0 : 1;
  }
  return usage(stderr, 2);
}
