// The checker fails a listing on every figure or flow fault it can see, with
// the listing's file and line; the assembler reports two listings that fix
// one image byte differently.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "listing.h"
#include "rcasm.h"
#include "../support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Gives a test its own listing directory: write() fills it, check() loads and checks whatever it
// holds at that moment, and the destructor deletes the whole tree. A test can therefore write,
// check, replace one listing and check again.
struct TempAsm {
  fs::path dir = fresh();
  static fs::path fresh() {
    std::string tmpl = tempTemplate("rccheck");
    // mkdtemp writes the name it chose into the template in place, so tmpl has to be a mutable
    // string and is itself the new directory's path afterwards.
    return mkdtemp(tmpl.data()) ? tmpl : "";
  }
  ~TempAsm() { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& text) {
    // Names carry a bank directory, as in b9/e000.s, which has to exist before the stream can
    // create the file.
    fs::create_directories((dir / name).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // check() reads it. Opening truncates, so a second write to the same name replaces the
    // listing.
    std::ofstream(dir / name) << text;
  }
  std::vector<rcgen::Diag> check(std::vector<rcgen::Page>* out = nullptr) {
    std::vector<rcgen::Page> pages;
    std::vector<rcgen::Diag> diags;
    rcgen::loadListings(dir.string(), pages, diags);
    // Loading and checking get the same list, so a test sees the diagnostics of both steps
    // together.
    rcgen::checkPages(pages, diags);
    // The pages are handed out even when there are diagnostics: the shared-page test reads
    // incomplete() from listings that fail.
    if (out) *out = pages;
    return diags;
  }
};

const char* good =
    ".page b9:e000\n"
    ".total 8\n"
    ".modes m0=6 m1=2\n"
    ".routine r b9:e0ec b9:e0f9 8 m0=6 m1=2\n"
    ".operand b9:e0ed\n"
    ".insn e0f5\n"
    "e0ec  m0  ldx #imm\n"
    "e0ef  m0  lda $002a,y\n"
    "e0f2  m0  bpl $e0f5\n"
    "e0f4  m0  dex\n"
    "e0f5  m0  sep #$20      ; choice: 8-bit store\n"
    "e0f7  m1  sta $12\n"
    "e0f9  m0,m1  rts       ; conflict: the stated count is one more\n"
    ".data e0fa e0fd\n";

}  // namespace

TEST(Checker, AGoodListingPassesAndCountsItsMarks) {
  TempAsm t;
  t.write("b9/e000.s", std::string(good));
  std::vector<rcgen::Page> pages;
  auto diags = t.check(&pages);
  for (const auto& d : diags) ADD_FAILURE() << rcgen::formatDiag(d);
  ASSERT_EQ(pages.size(), 1u);
  // The marks are the "choice:" and "conflict:" words in the listing's trailing comments, on the
  // sep and the rts; neither makes the check fail.
  EXPECT_EQ(pages[0].choices, 1);
  EXPECT_EQ(pages[0].conflicts, 1);
}

TEST(Checker, CodeWithoutEntriesCoversARoutinesBytesAndCountsInNoFigure) {
  // A call returns into three bytes of code the page holds no entry for (the
  // interpreter runs them): they close the routine's bytes and count in no
  // figure; left out, the routine has a hole.
  for (bool listed : {true, false}) {
    SCOPED_TRACE(listed ? "given as .noentry" : "left out");
    TempAsm t;
    // The jsr takes e000 to e002 and the lda starts at e006, so the inclusive range e003 to e005
    // fills the gap exactly. The stated 4 bodies are the four instruction lines, with or without
    // the .noentry.
    t.write("b9/e000.s", std::string(".page b9:e000\n.total 4\n.routine r b9:e000 b9:e00b 4 m0=4\n"
                                     "e000  m0  jsr $e100\n") +
                             (listed ? ".noentry e003 e005 after_call\n" : "") +
                             "e006  m0  lda #imm\ne009  m0  sta $12\ne00b  m0  rts\n");
    std::vector<rcgen::Page> pages;
    auto diags = t.check(&pages);
    std::string all;
    for (const auto& d : diags) all += rcgen::formatDiag(d) + "\n";
    if (!listed) {
      // The hole is three bytes long, and the message names its first one.
      EXPECT_NE(all.find("leave $e003 uncovered"), std::string::npos) << all;
      continue;
    }
    EXPECT_TRUE(diags.empty()) << all;
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].unknownEntries(), 0);
  }
}

TEST(Checker, FaultsAreReportedWithFileAndLine) {
  struct Fault {
    const char* what;
    std::string from, to;  // replace in the good listing
    int line;
    const char* says;
  } faults[] = {
      {"stated total", ".total 8", ".total 9", 2, ".total says 9 bodies, the lines hold 8"},
      {"per-mode count", ".modes m0=6 m1=2", ".modes m0=7 m1=1", 3, ".modes says m0=7, the lines hold 6"},
      {"routine count", "e0f9 8 m0=6", "e0f9 7 m0=6", 4, "says 7 bodies"},
      {"lengths do not close on LAST", "b9:e0f9 8", "b9:e0fa 8", 4, "not at LAST $e0fa"},
      {"a length is off (abs written as dp)", "lda $002a,y", "lda $2a,x", 4, "uncovered"},
      {"pinned operand is none", ".operand b9:e0ed", ".operand b9:e0ee", 5, "is not the first operand byte"},
      {"pinned instruction start is none", ".insn e0f5", ".insn e0f6", 6, "no instruction starts at $b9:e0f6"},
      {"branch target inside an instruction", "bpl $e0f5", "bpl $e0f0", 9, "target $e0f0 is no instruction start"},
      {"fall-through onto no body", "e0f4  m0  dex", "e0f4  m1  dex", 9, "falls through to $e0f4"},
      {"mode changer's successor in another mode", "sep #$20", "sep #$10", 11, "following mode m2"},
      {"rep/sep without a literal", "sep #$20", "sep #imm", 11, "needs its mask"},
      {"plp without its mode", "e0f4  m0  dex", "e0f4  m0  plp", 10, "needs '-> MODE'"},
      {"no such instruction", "dex", "dex a", 10, "is no 65816 instruction"},
      {"unknown mnemonic", "dex", "dez", 10, "unknown mnemonic"},
      {"instruction inside .data", ".data e0fa e0fd", ".data e0f9 e0fd", 13, "starts inside .data"},
      {"instruction inside .noentry", ".data e0fa e0fd", ".noentry e0f9 e0fd", 13, "starts inside .noentry"},
      {"page line that does not match the file", ".page b9:e000", ".page b9:e400", 1, "does not match"},
      {"address outside the page", "e0f4  m0  dex", "e4f4  m0  dex", 10, "is not in this page"},
      {"two bodies for one mode and address", "e0f9  m0,m1  rts", "e0f9  m0,m0  rts", 13, "given twice"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    TempAsm t;
    std::string text = good;
    size_t at = text.find(f.from);
    // Guards the table itself: if the good listing is reworded and a row's text is gone, the row
    // stops here instead of checking a garbled listing.
    ASSERT_NE(at, std::string::npos);
    text = text.substr(0, at) + f.to + text.substr(at + f.from.size());
    t.write("b9/e000.s", text);
    auto diags = t.check();
    bool found = false;
    for (const auto& d : diags)
      if (d.msg.find(f.says) != std::string::npos && (d.line == f.line || d.line == 0)) found = true;
    std::string all;
    for (const auto& d : diags) all += rcgen::formatDiag(d) + "\n";
    EXPECT_TRUE(found) << all;
  }
}

TEST(Checker, ABodyWithoutACaseNeedsABodyThatRunsOnToIt) {
  // The star after a mode marks a body that has no case of its own, so some other body has to lead
  // into it. The sep at e0f5 runs on to e0f7 in m1, and e0f5 is reached by the bpl at e0f2 as well
  // as by the dex before it. Nothing falls or branches to e0ec.
  struct {
    const char* what;
    std::string from, to;
    bool ok;
  } cases[] = {
      {"reached from the sep before it", "e0f7  m1  sta $12", "e0f7  m1*  sta $12", true},
      {"reached by a branch", "e0f5  m0  sep", "e0f5  m0*  sep", true},
      {"the routine's first instruction: nothing runs on to it", "e0ec  m0  ldx", "e0ec  m0*  ldx", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempAsm t;
    std::string text = good;
    size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    t.write("b9/e000.s", text.substr(0, at) + c.to + text.substr(at + c.from.size()));
    std::vector<rcgen::Page> pages;
    auto diags = t.check(&pages);
    std::string all;
    for (const auto& d : diags) all += rcgen::formatDiag(d) + "\n";
    if (c.ok) {
      EXPECT_TRUE(diags.empty()) << all;
      ASSERT_EQ(pages.size(), 1u);
      EXPECT_EQ(pages[0].bodies(), 8);  // still counted as bodies
    } else {
      ASSERT_EQ(diags.size(), 1u) << all;
      EXPECT_EQ(diags[0].line, 7);
      EXPECT_NE(diags[0].msg.find("$e0ec m0 has no case of its own and no body runs on to it"), std::string::npos)
          << all;
    }
  }
}

TEST(Checker, PagesOutsideRomAreRefused) {
  TempAsm t;
  t.write("80/1000.s", ".page 80:1000\n1000  m0  rts\n");
  t.write("7e/8000.s", ".page 7e:8000\n8000  m0  rts\n");
  t.write("55/5800.s", ".page 55:5800\n5800  m0  rts\n");
  auto diags = t.check();
  // Three pages, two refusals: 55:5800 is accepted as ROM. The missing .total and .modes lines
  // draw no diagnostic either, so those figures are optional.
  ASSERT_EQ(diags.size(), 2u);
  // Bank 7e is expected first although 80 was written first, so the order of the diagnostics must
  // not depend on the order in which the files were created.
  EXPECT_NE(diags[0].msg.find("$7e:8000 is not ROM"), std::string::npos) << diags[0].msg;
  EXPECT_NE(diags[1].msg.find("$80:1000 is not ROM"), std::string::npos) << diags[1].msg;
}

TEST(Checker, InModeAndCrossPagePins) {
  TempAsm t;
  // Two pins in one listing: .inmode claims that the bodies from e0f7 to e0f9 are in m1 only, and
  // .insn names an address in the other page, so it can be settled only once both pages are
  // loaded.
  t.write("b9/e000.s", std::string(good) + ".inmode m1 e0f7 e0f9\n.insn b9:e400\n");
  // This page is listed but its first instruction is at e401, so the pin on e400 fails for want of
  // a start there, not for want of a page.
  t.write("b9/e400.s", ".page b9:e400\ne401  m0  rts\n");
  auto diags = t.check();
  // The matches are counted instead of just looked for, so a fault reported twice fails the test
  // too.
  int inmode = 0, pin = 0;
  for (const auto& d : diags) {
    inmode += d.msg.find("has bodies outside m1") != std::string::npos;
    pin += d.msg.find("no instruction starts at $b9:e400") != std::string::npos;
  }
  EXPECT_EQ(inmode, 1);  // $e0f9 also has an m0 body
  EXPECT_EQ(pin, 1);
}

// `.insn ADDR MNEMONIC` holds the instruction's kind, not only its start:
// "the RTS at $xx:xxxx" is met only by an RTS there. Mnemonics that also read
// as hex (`dec`, `adc`) are kinds, never short addresses.
TEST(Checker, InsnPinsHoldTheKindTheyName) {
  // A mnemonic belongs to the address right before it, and an address without one pins the start
  // alone. That is why a leading `rts` and the second kind in `e0f9 rts rtl` are refused.
  // Addresses without a bank are in the listing's own page; b9:e401 reaches into the second one.
  struct {
    const char* what;
    std::string pin;  // appended to the good listing
    const char* says;  // nullptr: held
  } cases[] = {
      {"start only, as before", ".insn e0f4 e0f9", nullptr},
      {"one kind held", ".insn e0f9 rts", nullptr},
      {"kinds and plain starts mixed", ".insn e0f4 dex e0f5 e0f9 rts", nullptr},
      {"upper-case kind", ".insn e0f2 BPL", nullptr},
      {"another page's instruction", ".insn b9:e401 rtl", nullptr},
      {"an instruction of another kind", ".insn e0f9 rtl", "the instruction at $b9:e0f9 is rts, not rtl"},
      {"a kind that reads as hex", ".insn e0f4 dec", "the instruction at $b9:e0f4 is dex, not dec"},
      {"the kind of a not-determinable entry", ".insn b9:e400 rts", "the instruction at $b9:e400 is ???, not rts"},
      {"another page, wrong kind", ".insn b9:e401 rts", "the instruction at $b9:e401 is rtl, not rts"},
      {"a start the kind cannot rescue", ".insn e0f6 sep", "no instruction starts at $b9:e0f6"},
      {"a kind before any address", ".insn rts e0f9", "mnemonic 'rts' does not follow an address"},
      {"two kinds for one address", ".insn e0f9 rts rtl", "mnemonic 'rtl' does not follow an address"},
      {"a kind on an operand pin", ".operand e0ed ldx", ".operand takes addresses only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempAsm t;
    t.write("b9/e000.s", std::string(good) + c.pin + "\n");
    t.write("b9/e400.s", ".page b9:e400\ne400  m0  ???   ; not determinable: data\ne401  m0  rtl\n");
    auto diags = t.check();
    std::string all;
    for (const auto& d : diags) all += rcgen::formatDiag(d) + "\n";
    if (!c.says) {
      EXPECT_TRUE(diags.empty()) << all;
      continue;
    }
    ASSERT_EQ(diags.size(), 1u) << all;
    EXPECT_EQ(diags[0].line, 15);
    EXPECT_NE(diags[0].msg.find(c.says), std::string::npos) << all;
  }
}

TEST(Assembler, ListingsOfOneRomPageMustAgree) {
  TempAsm t;
  // Banks 00 and 80 show the same ROM bytes at c800, so these two listings write to one place in
  // the image. That is allowed as long as they write the same values.
  t.write("00/c800.s", ".page 00:c800\nc800  m0  lda $1234\nc803  m0  rts\n");
  t.write("80/c800.s", ".page 80:c800\nc800  m0  lda $1234\nc803  m0  rts\n");
  rcgen::AsmImage img;
  std::vector<rcgen::Diag> diags;
  EXPECT_TRUE(rcgen::assembleDir(t.dir.string(), img, diags));
  // In m0, `lda $1234` assembles to AD 34 12, the address low byte first. The bytes are read
  // through bank 80 here.
  EXPECT_EQ(img.rom[rcgen::asmRomOffset(0x80C800, img.size)], 0xAD);
  EXPECT_EQ(img.rom[rcgen::asmRomOffset(0x80C801, img.size)], 0x34);
  EXPECT_EQ(img.rom[rcgen::asmRomOffset(0x80C802, img.size)], 0x12);
  // Only the operand's low byte changes, from 34 to 35, so the clash is at c801, one byte after
  // the opcode. The message blames bank 80 because the bytes of bank 00 are already in place.
  t.write("80/c800.s", ".page 80:c800\nc800  m0  lda $1235\nc803  m0  rts\n");
  // Emptied so that diags[0] below can only come from the second run.
  diags.clear();
  EXPECT_FALSE(rcgen::assembleDir(t.dir.string(), img, diags));
  ASSERT_FALSE(diags.empty());
  EXPECT_NE(diags[0].msg.find("image byte $80:c801 is $35 here but $34"), std::string::npos) << diags[0].msg;
}

namespace {

// Swaps the first match only, so `from` has to be long enough to hit the right place. A function
// that returns a value cannot use ASSERT_NE, so a missing text yields a marker naming it in place
// of the listing.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at == std::string::npos) return "<'" + from + "' not found>";
  return text.substr(0, at) + to + text.substr(at + from.size());
}

// Joins the diagnostics one to a line for failure messages; the result is empty when there are
// none.
std::string diagText(const std::vector<rcgen::Diag>& diags) {
  std::string all;
  for (const auto& d : diags) all += rcgen::formatDiag(d) + "\n";
  return all;
}

// Two routines, each with an entry whose instruction is not determinable:
// one in the middle (its length runs to the next start), one last (its
// length runs to the routine's LAST + 1), and one past every routine (to
// the page end).
const char* unknownPage =
    ".page b9:e000\n"
    ".total 8\n"
    ".modes m0=6 m1=2\n"
    ".routine a b9:e000 b9:e008 5 m0=4 m1=1\n"
    ".routine b b9:e010 b9:e014 2 m0=2\n"
    "e000  m0     lda #imm\n"
    "e003  m0     sta $12\n"
    "e005  m0,m1  ???        ; not determinable: table bytes read as code\n"
    "e008  m0     rts\n"
    "e010  m0     ldx #imm\n"
    "e013  m0     ???\n"
    "e3fe  m1     ???\n";

}  // namespace

TEST(Checker, NotDeterminableEntriesCountInTheFiguresButHaveNoCode) {
  {
    TempAsm t;
    t.write("b9/e000.s", unknownPage);
    std::vector<rcgen::Page> pages;
    auto diags = t.check(&pages);
    EXPECT_TRUE(diags.empty()) << diagText(diags);
    ASSERT_EQ(pages.size(), 1u);
    const rcgen::Page& p = pages[0];
    EXPECT_EQ(p.bodies(), 8);
    EXPECT_EQ(p.generatedBodies(), 4);
    EXPECT_EQ(p.unknownEntries(), 3);
    EXPECT_EQ(p.unknownBodies(), 4);
    int lengths[3], n = 0;
    for (const auto& in : p.insns)
      if (in.unknown) lengths[n++] = rcgen::insnLength(in, 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(lengths[0], 3);  // to the next start, $e008
    EXPECT_EQ(lengths[1], 2);  // to the routine's LAST + 1, $e015
    EXPECT_EQ(lengths[2], 2);  // to the page end
    // No code: the generator numbers only the real bodies, the test image
    // keeps the seeded bytes there.
    rcgen::AsmImage img;
    ASSERT_TRUE(rcgen::assemble(pages, img, diags));
    uint32_t at = rcgen::asmRomOffset(0xB9E005, img.size);
    // The expected value is computed from the image's own seed, so the check holds for whatever
    // seed the image was given.
    EXPECT_EQ(img.rom[at], rcgen::asmSeedByte(img.seed, at));
    EXPECT_EQ(img.rom[rcgen::asmRomOffset(0xB9E003, img.size)], 0x85);  // sta dp
  }
  // Lengths decide several rows. With LAST at e015 the entry at e013 simply grows to three bytes
  // and still closes the routine. An entry at e3fc has four bytes left up to e3ff and passes, one
  // at e3fb has five and fails. The entry at e3f0 would be far too long, but .data at e3f2 stops
  // it after two.
  struct {
    const char* what;
    std::string from, to;
    const char* says;  // nullptr: passes
  } cases[] = {
      {"the total counts them", ".total 8", ".total 4", ".total says 4 bodies, the lines hold 8"},
      {"the modes count them", ".modes m0=6 m1=2", ".modes m0=4 m1=0", ".modes says m0=4, the lines hold 6"},
      {"the routine counts them", "b9:e008 5 m0=4 m1=1", "b9:e008 3 m0=3 m1=0", "says 3 bodies"},
      {"the last entry closes on LAST", "b9:e014 2", "b9:e015 2", nullptr},
      {"a fall-through needs one in its mode", "e005  m0,m1  ???", "e005  m1  ???", "falls through to $e005"},
      {"no operand", "e013  m0     ???", "e013  m0     ??? $12", "??? takes no operand"},
      {"no body runs on to it", "e013  m0     ???", "e013  m0*    ???", "drop the '*'"},
      {"one instruction per address", "e008  m0     rts", "e008  m0     rts\ne008  m1     ???",
       "holds a different instruction"},
      {"a branch may target one", "e003  m0     sta $12", "e003  m0     bne $e013", nullptr},
      {"one entry takes four bytes at most", "e3fe  m1     ???", "e3fc  m1     ???", nullptr},
      {"a longer stretch is a run", "e3fe  m1     ???", "e3fb  m1     ???", "covers 5 bytes"},
      {"a table after one ends it", "e3fe  m1     ???", "e3f0  m1     ???\n.data e3f2 e3ff", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempAsm t;
    std::string text = replaced(unknownPage, c.from, c.to);
    t.write("b9/e000.s", text);
    auto diags = t.check();
    if (!c.says) {
      EXPECT_TRUE(diags.empty()) << diagText(diags);
      continue;
    }
    // Any diagnostic with the wanted text will do, since an edit may upset other figures as well.
    bool found = false;
    for (const auto& d : diags) found |= d.msg.find(c.says) != std::string::npos;
    EXPECT_TRUE(found) << diagText(diags);
  }
}

namespace {

// The motion share states its true figures: two m0 and two m1 bodies between e400 and e4ff. The
// page total of 10 does not fit these 4 bodies, yet it is not held against them while the sound
// share is pending.
const char* sharedPage =
    ".page b9:e400\n"
    ".share motion e400 e4ff 4 m0=2 m1=2\n"
    ".share sound pending\n"
    ".total 10\n"
    ".modes m0=8 m1=2\n"
    "e400  m0     sep #$20\n"
    "e402  m1     lda #imm\n"
    "e404  m1     rtl\n"
    "e410  m0     rts\n";

}  // namespace

// A share answers for its own range from the moment it has figures, whereas .total and .modes are
// checked only once no share is pending. So `.total 10` passes in the first row and fails as soon
// as sound gets a range.
TEST(Checker, SharedPagesHoldEachShareAndThePageOnlyWhenAllAreIn) {
  // In the row with one name twice, the second line says pending and still incomplete is false: a
  // refused duplicate does not leave the page waiting. The page ends at e7ff, so a share up to
  // e8ff is out of range.
  struct {
    const char* what;
    std::string from, to;
    const char* says;  // nullptr: passes
    bool incomplete;
  } cases[] = {
      {"one share pending: the page total is not held", "", "", nullptr, true},
      {"a share that breaks its own count", "e4ff 4 m0=2", "e4ff 5 m0=2", ".share motion says 5 bodies, the lines hold 4",
       true},
      {"a share that breaks its own mode count", "e4ff 4 m0=2 m1=2", "e4ff 4 m0=1 m1=3",
       ".share motion says m0=1, the lines hold 2", true},
      {"a line in no share", "e410  m0     rts", "e500  m0     rts", "$e500 starts in no share's range", true},
      {"both in, the page total holds", ".share sound pending", ".share sound e500 e7ff 1 m0=1",
       ".total says 10 bodies, the lines hold 4", false},
      {"both in, figures agree", ".share sound pending\n.total 10\n.modes m0=8 m1=2",
       ".share sound e500 e7ff 0\n.total 4\n.modes m0=2 m1=2", nullptr, false},
      {"overlapping shares", ".share sound pending", ".share sound e404 e7ff 2", "overlaps .share motion", false},
      {"one name twice", ".share sound pending", ".share motion pending", "is already on line 2", false},
      {"a range outside the page", ".share sound pending", ".share sound e500 e8ff 1", "is not in this page", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempAsm t;
    // The first row has an empty `from` and takes the page as it is.
    std::string text = c.from.empty() ? std::string(sharedPage) : replaced(sharedPage, c.from, c.to);
    t.write("b9/e400.s", text);
    std::vector<rcgen::Page> pages;
    auto diags = t.check(&pages);
    ASSERT_EQ(pages.size(), 1u);
    // Checked before the diagnostics, so it holds for faulty listings too: a wrong count does not
    // change whether the page is complete.
    EXPECT_EQ(pages[0].incomplete(), c.incomplete);
    if (!c.says) {
      EXPECT_TRUE(diags.empty()) << diagText(diags);
      continue;
    }
    bool found = false;
    for (const auto& d : diags) found |= d.msg.find(c.says) != std::string::npos;
    EXPECT_TRUE(found) << diagText(diags);
  }
}

TEST(Checker, CoverageLineSaysWhereTheGamePagesStand) {
  TempAsm t;
  t.write("b9/e000.s", unknownPage);           // a game page
  // Adds the 4 bodies its lines hold, m0=2 and m1=2, not the 10 it states. Together with the
  // single m3 body of the last listing this makes 13.
  t.write("b9/e400.s", sharedPage);            // a game page, one share pending
  // not a game page
  t.write("c1/8000.s", ".page c1:8000\n; choice: one\n; conflict: two\n8000  m3  rts\n");
  std::vector<rcgen::Page> pages;
  auto diags = t.check(&pages);
  EXPECT_TRUE(diags.empty()) << diagText(diags);
  // The whole line is compared, so a change of wording or order in coverageLine has to be made
  // here as well. The choice and conflict in it come from comment lines that stand alone, without
  // an instruction.
  EXPECT_EQ(rcgen::coverageLine(pages),
            "coverage: 2 of 242 game pages listed (+1 other), 13 bodies (m0=8 m1=4 m2=0 m3=1), 3 not determinable "
            "(4 bodies), 1 choice:, 1 conflict:, 1 incomplete shared page");
  // The second argument is the address divided by 0x400: e000 is page 0x38, and 0x37 is the page
  // that starts at dc00.
  EXPECT_TRUE(rcgen::isGamePage(0xB9, 0x38));
  EXPECT_FALSE(rcgen::isGamePage(0xB9, 0x37));
  // Goes through all 256 banks of 64 pages each, so the constant behind "of 242 game pages" cannot
  // drift from the function that decides which pages count.
  int game = 0;
  for (int b = 0; b < 256; b++)
    for (int p = 0; p < 64; p++) game += rcgen::isGamePage(uint8_t(b), p);
  EXPECT_EQ(game, rcgen::kGamePages);
}

TEST(Checker, OnlyPlpAndXceMayEndARunWithNoBodyAfterThem) {
  // The php takes e000 and the last line starts at e001, with nothing listed after it. The plp and
  // xce name the mode they lead to and may stop there. The rep has its literal mask, but like dex
  // it still needs a body at the next address.
  struct {
    const char* last;
    bool ok;
  } cases[] = {
      {"e001  m0  plp -> m1", true},
      {"e001  m0  xce -> m0", true},
      {"e001  m0  rep #$30", false},
      {"e001  m0  dex", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    TempAsm t;
    t.write("b9/e000.s", std::string(".page b9:e000\n.total 2\n.modes m0=2\ne000  m0  php\n") + c.last +
                             "\n");
    auto diags = t.check();
    std::string all;
    for (const auto& d : diags) all += rcgen::formatDiag(d) + "\n";
    // Only this message is looked for, so other diagnostics would not affect the result.
    bool fallsOnNothing = all.find("which has no body") != std::string::npos;
    EXPECT_EQ(fallsOnNothing, !c.ok) << all;
  }
}

namespace {

// A routine with an entry decoded from inside one of its instructions (left
// out of its figure), and two runs of not-determinable entries given by
// their bounds: one of two ranges holding 7 entries, of which only the first
// addresses are listed, and one of one range that runs past the page end,
// whose first and last entries are listed.
const char* runPage =
    ".page b9:e000\n"
    ".total 16\n"
    ".modes m0=16\n"
    ".routine r b9:e000 b9:e007 4 m0=4 except b9:e001\n"
    ".unknown 7 m0 e100 e107 e120 e123\n"
    ".unknown 4 m0 e3f8 e400\n"
    "e000  m0     lda $1234\n"
    "e001  m0     ???        ; not determinable: starts in the load's operand\n"
    "e003  m0     ldx #imm\n"
    "e006  m0     inx\n"
    "e007  m0     rts\n"
    "e100  m0     ???\n"
    "e120  m0     ???\n"
    "e3f8  m0     ???\n"
    "e3ff  m0     brk\n";

}  // namespace

// Checks two ways to keep figures true without listing everything: `except` takes a line out of a
// routine's count, and .unknown states how many entries its ranges hold, listed or not. The
// unlisted ones are called hidden here.
TEST(Checker, RoutinesLeaveOutNamedEntriesAndRunsHoldTheirCounts) {
  {
    TempAsm t;
    t.write("b9/e000.s", runPage);
    std::vector<rcgen::Page> pages;
    auto diags = t.check(&pages);
    EXPECT_TRUE(diags.empty()) << diagText(diags);
    ASSERT_EQ(pages.size(), 1u);
    const rcgen::Page& p = pages[0];
    EXPECT_EQ(p.bodies(), 16);  // 9 lines and the 7 entries the runs do not list
    EXPECT_EQ(p.generatedBodies(), 5);
    EXPECT_EQ(p.unknownEntries(), 11);
    EXPECT_EQ(p.unknownBodies(), 11);
    ASSERT_EQ(p.unknownRuns.size(), 2u);
    // Hidden is the stated count less the lines inside the ranges: 7 less those at e100 and e120
    // gives 5, and 4 less those at e3f8 and e3ff gives 2.
    EXPECT_EQ(p.unknownRuns[0].hidden, 5);
    EXPECT_EQ(p.unknownRuns[1].hidden, 2);
    int runLength = 0;
    for (const auto& in : p.insns)
      if (in.addr == 0xE100) runLength = rcgen::insnLength(in, 0);
    EXPECT_EQ(runLength, 8);  // bounded by its range, not by the next line at $e120
    EXPECT_EQ(rcgen::coverageLine(pages),
              "coverage: 1 of 242 game pages listed, 16 bodies (m0=16 m1=0 m2=0 m3=0), 11 not determinable "
              "(11 bodies), 0 choice:, 0 conflict:, 0 incomplete shared pages");
  }
  // The first run covers 8 and 4 bytes, 12 in all. At one byte per entry 13 cannot fit, and at
  // four bytes at most the ranges need 2 + 1 = 3, so a count of 2 is too low. The brk takes e3ff
  // and e400, which is why ending the second run at e3ff cuts it. Hidden entries have no address,
  // so a routine or share must take in a whole run or none of it.
  struct {
    const char* what;
    std::string from, to;
    const char* says;  // nullptr: passes
  } cases[] = {
      {"without except the decode counts", " except b9:e001", "", ".routine r says 4 bodies, the lines hold 5"},
      {"except names a line of the range", "except b9:e001", "except b9:e002", "except $b9:e002 is no line in its range"},
      {"a run's hidden entries count in the total", ".total 16", ".total 11", ".total says 11 bodies, the lines hold 16"},
      {"and in a routine over them", ".routine r b9:e000 b9:e007 4 m0=4 except b9:e001",
       ".routine r b9:e000 b9:e007 4 m0=4 except b9:e001\n.routine q b9:e100 b9:e123 2",
       ".routine q says 2 bodies, the lines hold 7"},
      {"a routine over part of a run", ".routine r b9:e000 b9:e007 4 m0=4 except b9:e001",
       ".routine r b9:e000 b9:e007 4 m0=4 except b9:e001\n.routine q b9:e100 b9:e107 7", "lies partly outside it"},
      {"a share counts them", ".total 16", ".total 16\n.share a e000 e0ff 5 m0=5\n.share b e100 e3ff 11 m0=11", nullptr},
      {"a share over part of a run", ".total 16", ".total 16\n.share a e000 e10f 8\n.share b e110 e3ff 8",
       "lies partly outside it"},
      {"the first entry is listed", "e120  m0     ???\n", "", "no line starts at $b9:e120"},
      {"more lines than the count", ".unknown 4 m0 e3f8 e400", ".unknown 1 m0 e3f8 e400",
       ".unknown says 1 entries, the lines in its ranges are 2"},
      {"one byte per entry at least", ".unknown 7 m0", ".unknown 13 m0", "13 entries in 12 bytes"},
      {"four bytes per entry at most", ".unknown 7 m0", ".unknown 2 m0", "its ranges need 3 at least"},
      {"the run's modes", "e3ff  m0     brk", "e3ff  m1     brk", "has other modes than the run's"},
      {"a line ends past the run", ".unknown 4 m0 e3f8 e400", ".unknown 4 m0 e3f8 e3ff", "past the run's last byte"},
      {"overlapping ranges", "e100 e107 e120 e123", "e100 e121 e120 e123", "overlap"},
      {"inside the page", "e100 e107 e120 e123", "e100 e107 e720 e723", "is not in this page"},
      {"pairs of bounds", "e100 e107 e120 e123", "e100 e107 e120", ".unknown COUNT MODES FIRST LAST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempAsm t;
    t.write("b9/e000.s", replaced(runPage, c.from, c.to));
    auto diags = t.check();
    if (!c.says) {
      EXPECT_TRUE(diags.empty()) << diagText(diags);
      continue;
    }
    bool found = false;
    for (const auto& d : diags) found |= d.msg.find(c.says) != std::string::npos;
    EXPECT_TRUE(found) << diagText(diags);
  }
}
