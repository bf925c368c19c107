// The edges of the fast window: a program (span_listings/) whose loop of
// work RAM arithmetic runs into H and V IRQs, NMIs, HDMA, DMA started by
// its own writes, the auto-joypad read and I/O reads in the middle of its
// bodies, run three ways: through its recompiled pages (the per-body
// spans), interpreted (the inline fast path) and interpreted with every
// batching path off. The save states must agree after every frame; the
// timer settings sweep the compare positions over the first and last
// cycles of the windows. A state saved in the middle of a frame and loaded
// into a fresh machine must go on exactly as the original.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cpu.h"
#include "rc_runtime.h"
#include "rcasm.h"
#include "snes.h"

namespace rc_spans {
extern const RcChunkFn* const rc_banks[256];
extern const int32_t rc_insn_count;
extern const RcBodyBytes rc_bodyBytes[];
extern uint8_t rc_bodyOff[];
}  // namespace rc_spans

namespace {

struct Settings {
  uint8_t nmitimen;
  uint16_t hTime, vTime;
  bool hdma, fastRom;
};

// reset and irq: the entry points, the span test program's by default.
std::vector<uint8_t> spanImage(uint16_t reset = 0x8000, uint16_t irq = 0x8200) {
  std::vector<rcgen::Diag> diags;
  rcgen::AsmImage img;
  if (!rcgen::assembleDir(QVZ_SPAN_DIR, img, diags)) return {};
  std::vector<uint8_t> rom = img.rom;
  uint8_t* h = &rom[0x7FC0];
  const char title[] = "QVZ3 SPAN TEST       ";
  std::copy(title, title + 21, h);
  h[21] = 0x30;  // LoROM, fast
  h[22] = 0;
  h[23] = 0x0C;  // 4 MiB
  h[24] = 0;
  h[25] = 1;
  h[26] = h[27] = 0;
  h[28] = h[29] = 0x00;
  h[30] = h[31] = 0xFF;
  auto vector = [&](uint32_t at, uint16_t target) {
    rom[at] = uint8_t(target);
    rom[at + 1] = uint8_t(target >> 8);
  };
  vector(0x7FEA, 0x8210);  // NMI
  vector(0x7FEE, irq);     // IRQ
  vector(0x7FFC, reset);   // reset
  return rom;
}

enum class Way { pages, interpreted, singleStep };

struct SpanRun {
  Snes* snes = nullptr;
  Way way;
  SpanRun(const std::vector<uint8_t>& rom, const Settings& s, Way w) : way(w) {
    snes = snes_init();
    fflush(stdout);
    FILE* keep = stdout;
    stdout = fopen("/dev/null", "w");
    bool ok = snes && snes_loadRom(snes, rom.data(), int(rom.size()));
    if (stdout) fclose(stdout);
    stdout = keep;
    if (!ok) return;
    snes->singleStep = w == Way::singleStep;
    uint8_t* ram = snes->ram;
    ram[0] = s.nmitimen;
    ram[2] = uint8_t(s.hTime);
    ram[3] = uint8_t(s.hTime >> 8);
    ram[4] = uint8_t(s.vTime);
    ram[5] = uint8_t(s.vTime >> 8);
    ram[6] = s.hdma ? 1 : 0;
    ram[7] = s.fastRom ? 1 : 0;
    // The HDMA table: lines of one byte each, then its end.
    for (int i = 0; i < 0x40; i += 2) {
      ram[0x100 + i] = uint8_t(1 + (i & 7));
      ram[0x101 + i] = uint8_t(0xA0 + i);
    }
    ram[0x140] = 0;
    snes_setButtonState(snes, 1, 0, true);
    snes_setButtonState(snes, 1, 9, true);
  }
  ~SpanRun() { snes_free(snes); }
  void enter() const { cpu_execHook = way == Way::pages ? hookRecomp : nullptr; }
  void frame() const {
    enter();
    snes_runFrame(snes);
    cpu_execHook = nullptr;
  }
  std::vector<uint8_t> state() const {
    std::vector<uint8_t> out(size_t(snes_saveState(snes, nullptr)));
    snes_saveState(snes, out.data());
    return out;
  }
};

// What an access leaves in the machine and the CPU, cheap to take at every
// step.
std::vector<uint32_t> visible(const Snes* m) {
  const Cpu* c = m->cpu;
  return {m->hPos, m->vPos, uint32_t(m->cycles), m->openBus, m->inIrq, m->inNmi, m->irqCondition, m->autoJoyTimer,
          m->fastMem, c->a, c->x, c->y, c->sp, c->pc, c->k, c->db, c->irqWanted, c->nmiWanted, c->intWanted,
          uint32_t(m->apuCatchupCycles * 1024), m->ram[0x10], m->ram[0x14], m->ram[0x20]};
}

class SpanEdges : public testing::Test {
 protected:
  void SetUp() override {
    rom = image();
    ASSERT_FALSE(rom.empty()) << "the span listings do not assemble";
    rcUseTables(RcTables{rc_spans::rc_banks, rc_spans::rc_insn_count, rc_spans::rc_bodyBytes, rc_spans::rc_bodyOff});
    rcGuardImage(RcTables{rc_spans::rc_banks, rc_spans::rc_insn_count, rc_spans::rc_bodyBytes, rc_spans::rc_bodyOff},
                 rom.data(), uint32_t(rom.size()));
  }
  void TearDown() override { cpu_execHook = nullptr; }
  virtual std::vector<uint8_t> image() { return spanImage(); }

  // Frames of the three ways side by side. For the first followSteps steps
  // single steps follow every step of the others (a run of the pages is several
  // instructions), and the machine's visible fields must agree wherever
  // both stand between instructions; after every frame the whole state.
  void runAlike(const Settings& s, int frames, const std::string& what, int followSteps) {
    SpanRun pages(rom, s, Way::pages), interpreted(rom, s, Way::interpreted), single(rom, s, Way::singleStep);
    ASSERT_TRUE(pages.snes && interpreted.snes && single.snes);
    for (Way way : {Way::pages, Way::interpreted}) {
      SpanRun first(rom, s, way), follow(rom, s, Way::singleStep);
      const SpanRun* fast = &first;
      for (int step = 0; step < followSteps; step++) {
        fast->enter();
        cpu_runOpcode(fast->snes->cpu);
        cpu_execHook = nullptr;
        while (follow.snes->cycles < fast->snes->cycles) cpu_runOpcode(follow.snes->cpu);
        snes_settleApu(fast->snes);  // the balance as the steps one by one leave it
        ASSERT_EQ(visible(follow.snes), visible(fast->snes))
            << what << (way == Way::pages ? ": through the pages" : ": interpreted") << ", step " << step;
      }
    }
    for (int f = 0; f < frames; f++) {
      pages.frame();
      interpreted.frame();
      single.frame();
      std::vector<uint8_t> want = single.state();
      ASSERT_EQ(interpreted.state(), want) << what << ": interpreted, frame " << f;
      ASSERT_EQ(pages.state(), want) << what << ": through the pages, frame " << f;
    }
    // The program must have met what it was set up for.
    const uint8_t* ram = single.snes->ram;
    if (s.nmitimen & 0x80) {
      EXPECT_GT(ram[0x22], 0) << what << ": no NMI taken";
    }
    if (s.nmitimen & 0x30) {
      EXPECT_GT(ram[0x20], 0) << what << ": no IRQ taken";
    }
    EXPECT_GT(ram[0x14], 16) << what << ": the loop did not run (nor its DMAs)";
    EXPECT_GT(rc_icount, 0u);
  }

  std::vector<uint8_t> rom;
};

TEST_F(SpanEdges, HorizontalIrqAtEveryPhaseOfTheWindow) {
  // Compare positions 4 apart sweep the first and last cycles of the
  // accesses around them; with the V IRQ too on line 100 only.
  for (uint16_t h = 0; h < 340; h += 3) {
    runAlike({0x11, h, 0, false, (h & 4) != 0}, 3, "H IRQ at " + std::to_string(h), 1500);
    if (HasFatalFailure()) return;
  }
  for (uint16_t h : {0, 1, 133, 134, 135, 268, 339}) {
    runAlike({0x31, h, 100, true, true}, 3, "H and V IRQ at " + std::to_string(h), 1500);
    if (HasFatalFailure()) return;
  }
}

TEST_F(SpanEdges, VerticalIrqNmiHdmaAndJoypad) {
  for (uint16_t v = 0; v < 262; v += 11) {
    for (bool hdma : {false, true}) {
      runAlike({0xA1, 0, v, hdma, (v & 1) != 0}, 3, "V IRQ at " + std::to_string(v) + (hdma ? " with HDMA" : ""),
               v < 30 ? 1500 : 0);
      if (HasFatalFailure()) return;
    }
  }
  // NMI and the auto-joypad read alone, slow and fast ROM.
  for (bool fast : {false, true}) {
    runAlike({0x81, 0, 0, true, fast}, 6, std::string("NMI, ") + (fast ? "fast" : "slow") + " ROM", 6000);
    if (HasFatalFailure()) return;
  }
}

TEST_F(SpanEdges, StateLoadedMidFrameGoesOnAlike) {
  Settings s{0x91, 77, 0, true, true};
  for (int steps : {1, 157, 2000, 9001}) {
    SpanRun a(rom, s, Way::pages);
    a.frame();
    a.frame();
    // Into the middle of a frame: steps of the CPU, the pages' runs among them.
    a.enter();
    for (int i = 0; i < steps; i++) cpu_runOpcode(a.snes->cpu);
    cpu_execHook = nullptr;
    std::vector<uint8_t> saved = a.state();
    SpanRun b(rom, s, Way::pages), c(rom, s, Way::singleStep);
    ASSERT_TRUE(snes_loadState(b.snes, saved.data(), int(saved.size())));
    ASSERT_TRUE(snes_loadState(c.snes, saved.data(), int(saved.size())));
    for (int f = 0; f < 3; f++) {
      a.frame();
      b.frame();
      c.frame();
      ASSERT_EQ(b.state(), a.state()) << "loaded after " << steps << " steps, frame " << f;
      ASSERT_EQ(c.state(), a.state()) << "loaded after " << steps << " steps, single steps, frame " << f;
    }
  }
}

// The poll program (span_listings/80/8400.s): an IRQ line raised while the
// I flag is set stays pending through runs of bodies that make no access
// through the callbacks, until CLI, REP #$04, PLP or RTI clears the flag
// inside a run, or WAI waits for it; a run that goes on as if nothing were
// due once the flag is clear takes the IRQ late.
class PollEdges : public SpanEdges {
 protected:
  std::vector<uint8_t> image() override { return spanImage(0x8400, 0x84F0); }
};

TEST_F(PollEdges, MaskedIrqGoesOnWhenTheFlagClears) {
  // Every line's IRQ, at compare positions over the line, the NMI on for
  // some; slow and fast ROM.
  for (uint16_t h : {0, 40, 133, 134, 200, 276, 339}) {
    uint8_t nmitimen = h & 1 ? 0x90 : 0x10;
    runAlike({nmitimen, h, 0, false, (h & 2) != 0}, 3, "H IRQ at " + std::to_string(h), 1500);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
