// The game's bank and page tables: page functions exist only for the 242 ROM
// pages that the game's routines occupy, so a listing filed under a wrong
// bank or page (a typo in a file name, a bank $00 page filed as $80) fails
// here instead of shadowing code that must stay interpreted.

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <initializer_list>

#include "rc_runtime.h"

namespace {

struct PageRun {
  int first, last;  // page numbers (pc >> 10), inclusive
};

struct BankPages {
  uint8_t bank;
  int count;  // page functions the bank holds when all of them are listed
  std::initializer_list<PageRun> runs;
};

// Which pages of which banks hold game routines; every other page runs in
// the interpreter.
const BankPages kPages[] = {
    {0x00, 5, {{0x23, 0x23}, {0x2E, 0x2F}, {0x32, 0x32}, {0x3E, 0x3E}}},
    {0x55, 1, {{0x16, 0x16}}},
    {0x80, 19, {{0x20, 0x30}, {0x32, 0x32}, {0x3D, 0x3D}}},
    {0xB2, 28, {{0x20, 0x28}, {0x2B, 0x2B}, {0x2D, 0x3B}, {0x3D, 0x3F}}},
    {0xB3, 29, {{0x20, 0x21}, {0x23, 0x3C}, {0x3E, 0x3E}}},
    {0xB4, 19, {{0x20, 0x22}, {0x26, 0x33}, {0x39, 0x39}, {0x3F, 0x3F}}},
    {0xB5, 2, {{0x20, 0x20}, {0x3C, 0x3C}}},
    {0xB6, 23, {{0x20, 0x21}, {0x24, 0x25}, {0x27, 0x2B}, {0x2D, 0x2F}, {0x31, 0x32}, {0x34, 0x34}, {0x36, 0x38},
                {0x3A, 0x3E}}},
    {0xB7, 27, {{0x20, 0x27}, {0x2A, 0x2A}, {0x2C, 0x3D}}},
    {0xB8, 29, {{0x20, 0x2F}, {0x31, 0x39}, {0x3B, 0x3E}}},
    {0xB9, 16, {{0x25, 0x25}, {0x28, 0x2F}, {0x38, 0x3E}}},
    {0xBB, 22, {{0x20, 0x2F}, {0x32, 0x37}}},
    {0xBC, 4, {{0x38, 0x3A}, {0x3E, 0x3E}}},
    {0xBE, 17, {{0x26, 0x26}, {0x29, 0x29}, {0x2B, 0x2D}, {0x2F, 0x3A}}},
    {0xBF, 1, {{0x3C, 0x3C}}},
};

// allowed[bank] has bit p set when page p of that bank may hold a function.
std::array<std::bitset<64>, 256> allowedPages() {
  std::array<std::bitset<64>, 256> allowed{};
  for (const BankPages& b : kPages)
    for (const PageRun& r : b.runs)
      for (int p = r.first; p <= r.last; p++) allowed[b.bank].set(size_t(p));
  return allowed;
}

}  // namespace

TEST(Tables, PageListIsTheGamesOwn) {
  // The list above must say what it claims: per-bank counts and 242 in all.
  auto allowed = allowedPages();
  int total = 0, banks = 0;
  for (const BankPages& b : kPages) {
    EXPECT_EQ(int(allowed[b.bank].count()), b.count) << std::hex << int(b.bank);
    total += b.count;
    banks++;
  }
  EXPECT_EQ(total, 242);
  EXPECT_EQ(banks, 15);
}

TEST(Tables, PageFunctionsExistOnlyOnTheGamesPages) {
  auto allowed = allowedPages();
  for (int b = 0; b < 256; b++) {
    const RcChunkFn* t = rc_banks[b];
    if (!t) continue;
    EXPECT_TRUE(allowed[b].any()) << "bank $" << std::hex << b << " has a table but no game pages";
    bool any = false;
    for (int p = 0; p < 64; p++) {
      if (!t[p]) continue;
      any = true;
      EXPECT_TRUE(allowed[b].test(size_t(p)))
          << "page function at $" << std::hex << b << ":" << (p << 10) << " (page $" << p << ")";
    }
    EXPECT_TRUE(any) << "bank $" << std::hex << b << " has an empty table";
  }
  // Banks and pages that must fall back to the interpreter whatever is listed.
  for (uint8_t bank : {0x7E, 0x7F, 0xB0, 0xC0}) EXPECT_EQ(rc_banks[bank], nullptr) << std::hex << int(bank);
  if (rc_banks[0x80]) {
    EXPECT_EQ(rc_banks[0x80][0xC400 >> 10], nullptr);
  }
  for (int b = 0; b < 256; b++) {
    if (!rc_banks[b]) continue;
    for (int p = 0; p < 0x20; p++) {
      if (!(b == 0x55 && p == 0x16)) {
        EXPECT_EQ(rc_banks[b][p], nullptr) << std::hex << b << " page " << p;
      }
    }
  }
}
