// The generator's layout: one unit per page, one per bank with the page
// table, and table.cpp; a changed listing rewrites its own page's unit (and
// table.cpp) only, so the build recompiles one page. And the rehearsal's
// synthetic listings.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "emit.h"
#include "listing.h"
#include "rcasm.h"
#include "synth.h"
#include "../support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct TempDirs {
  fs::path root = fresh();
  static fs::path fresh() {
    std::string tmpl = tempTemplate("rcemit");
    return mkdtemp(tmpl.data()) ? tmpl : "";
  }
  ~TempDirs() { fs::remove_all(root); }
  void write(const std::string& name, const std::string& text) {
    fs::create_directories((root / "asm" / name).parent_path());
    std::ofstream(root / "asm" / name) << text;
  }
  // Generates into root/out; returns every file's text.
  std::map<std::string, std::string> generate() {
    std::vector<rcgen::Page> pages;
    std::vector<rcgen::Diag> diags;
    EXPECT_TRUE(rcgen::loadListings((root / "asm").string(), pages, diags));
    EXPECT_TRUE(rcgen::checkPages(pages, diags));
    for (const auto& d : diags) ADD_FAILURE() << rcgen::formatDiag(d);
    std::string err;
    EXPECT_TRUE(rcgen::emitAll(pages, (root / "out").string(), rcgen::EmitOptions{}, err)) << err;
    std::map<std::string, std::string> files;
    for (const auto& f : fs::directory_iterator(root / "out")) {
      std::ostringstream s;
      s << std::ifstream(f.path()).rdbuf();
      files[f.path().filename().string()] = s.str();
    }
    return files;
  }
};

}  // namespace

TEST(Generator, OneUnitPerPageAndAChangeRewritesItsOwnUnitOnly) {
  TempDirs t;
  t.write("b9/e000.s", ".page b9:e000\ne000  m0  lda #imm\ne003  m0  rts\n");
  t.write("b9/e400.s", ".page b9:e400\ne400  m0,m1  inc a\ne401  m0,m1  rtl\n");
  t.write("80/8000.s", ".page 80:8000\n8000  m0  nop\n8001  m0  rts\n");
  auto first = t.generate();
  std::vector<std::string> names;
  for (const auto& [n, text] : first) names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{"bank_80.cpp", "bank_80_8000.cpp", "bank_b9.cpp", "bank_b9_e000.cpp",
                                             "bank_b9_e400.cpp", "table.cpp"}));
  EXPECT_NE(first["bank_b9.cpp"].find("rc_chunk_2e78,  // $e000"), std::string::npos);
  EXPECT_NE(first["bank_b9_e400.cpp"].find("bool rc_chunk_2e79(Cpu* cpu) {"), std::string::npos);
  // Each page counts its switches from its own first body.
  EXPECT_NE(first["table.cpp"].find("rc_chunk_2e79_off = rc_bodyOff + 4;"), std::string::npos);

  // One more body on the first page moves every later page's first body,
  // yet only the changed page's unit and the table change.
  auto stamp = fs::last_write_time(t.root / "out" / "bank_b9_e400.cpp");
  t.write("b9/e000.s", ".page b9:e000\ne000  m0  lda #imm\ne003  m0  inx\ne004  m0  rts\n");
  auto second = t.generate();
  std::vector<std::string> changed;
  for (const auto& [n, text] : second)
    if (first[n] != text) changed.push_back(n);
  EXPECT_EQ(changed, (std::vector<std::string>{"bank_b9_e000.cpp", "table.cpp"}));
  EXPECT_EQ(fs::last_write_time(t.root / "out" / "bank_b9_e400.cpp"), stamp);

  // A page no longer listed loses its unit.
  fs::remove(t.root / "asm" / "b9" / "e400.s");
  auto third = t.generate();
  EXPECT_EQ(third.count("bank_b9_e400.cpp"), 0u);
  EXPECT_EQ(third["bank_b9.cpp"].find("rc_chunk_2e79"), std::string::npos);
}

// The rehearsal's synthetic listings (rcgen --synth) must pass the checker
// and assemble into one image, pages of bank $00 agreeing with the bank $80
// pages they show; the full set is built and proven by scripts/rehearse-pages.
TEST(Synthetic, ListingsPassTheCheckerInAllFourModes) {
  TempDirs t;
  rcgen::SynthOptions opt;
  opt.pages = 30;  // banks $00, $55 and $80: the shared ROM pages included
  opt.bodies = 6000;
  rcgen::SynthResult res;
  std::string err;
  ASSERT_TRUE(rcgen::synthListings((t.root / "asm").string(), opt, res, err)) << err;
  EXPECT_EQ(res.pages, 30);
  EXPECT_GT(res.bodies, 6000 * 8 / 10);
  EXPECT_LT(res.bodies, 6000 * 12 / 10);
  for (int m = 0; m < 4; m++) EXPECT_GT(res.perMode[m], res.bodies / 20) << "m" << m;
  EXPECT_GT(res.unknown, 0);
  std::vector<rcgen::Page> pages;
  std::vector<rcgen::Diag> diags;
  EXPECT_TRUE(rcgen::loadListings((t.root / "asm").string(), pages, diags));
  EXPECT_TRUE(rcgen::checkPages(pages, diags));
  rcgen::AsmImage img;
  EXPECT_TRUE(rcgen::assemble(pages, img, diags));
  for (const auto& d : diags) ADD_FAILURE() << rcgen::formatDiag(d);
  int bodies = 0, keyless = 0;
  for (const auto& p : pages) {
    bodies += p.bodies();
    for (const auto& in : p.insns) keyless += in.keyless != 0;
  }
  EXPECT_EQ(bodies, res.bodies);
  EXPECT_GT(keyless, 0);
  EXPECT_TRUE(fs::exists(t.root / "asm" / "00" / "8c00.s"));

  // A second run replaces them; a directory with real listings is refused
  // and left as it was.
  opt.pages = 2;
  ASSERT_TRUE(rcgen::synthListings((t.root / "asm").string(), opt, res, err)) << err;
  EXPECT_TRUE(fs::exists(t.root / "asm" / "00" / "b800.s"));   // the second game page
  EXPECT_FALSE(fs::exists(t.root / "asm" / "00" / "c800.s"));  // the fourth, written before
  t.write("b9/e000.s", ".page b9:e000\ne000  m0  rts\n");
  EXPECT_FALSE(rcgen::synthListings((t.root / "asm").string(), opt, res, err));
  EXPECT_NE(err.find("b9/e000.s is not a synthetic listing"), std::string::npos) << err;
  EXPECT_TRUE(fs::exists(t.root / "asm" / "b9" / "e000.s"));
}
