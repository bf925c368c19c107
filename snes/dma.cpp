#include "dma.h"

#include <algorithm>
#include <cstdlib>

#include "ppu.h"
#include "snes.h"
#include "snes_bus.h"
#include "statehandler.h"

// Bytes per HDMA unit, by transfer mode.
static const uint8_t transferLength[8] = {1, 2, 2, 4, 4, 4, 2, 4};
// B-address offset of the n-th byte of a unit, by transfer mode.
static const uint8_t bAdrOffsets[8][4] = {
    {0, 0, 0, 0},  // 0: one register
    {0, 1, 0, 1},  // 1: two registers (VMDATAL/VMDATAH)
    {0, 0, 0, 0},  // 2: one register, written twice
    {0, 0, 1, 1},  // 3: two registers, each twice
    {0, 1, 2, 3},  // 4: four registers
    {0, 1, 0, 1},  // 5
    {0, 0, 0, 0},  // 6
    {0, 0, 1, 1},  // 7
};

Dma* dma_init(Snes* snes) {
  Dma* dma = static_cast<Dma*>(calloc(1, sizeof(Dma)));
  if (!dma) return nullptr;
  dma->snes = snes;
  return dma;
}

void dma_free(Dma* dma) { free(dma); }

void dma_reset(Dma* dma) {
  for (DmaChannel& ch : dma->channel) {
    ch.bAdr = 0xFF;
    ch.aAdr = 0xFFFF;
    ch.aBank = 0xFF;
    ch.size = 0xFFFF;
    ch.indBank = 0xFF;
    ch.tableAdr = 0xFFFF;
    ch.repCount = 0xFF;
    ch.unusedByte = 0xFF;
    ch.mode = 7;
    ch.fixed = ch.decrement = ch.indirect = ch.fromB = ch.unusedBit = true;
    ch.dmaActive = ch.hdmaActive = ch.doTransfer = ch.terminated = false;
  }
  dma->dmaState = 0;
  dma->hdmaInitRequested = false;
  dma->hdmaRunRequested = false;
}

uint8_t dma_read(Dma* dma, uint16_t adr) {
  DmaChannel& ch = dma->channel[(adr >> 4) & 7];
  switch (adr & 0xF) {
    case 0x0:
      return static_cast<uint8_t>(ch.mode | ch.fixed << 3 | ch.decrement << 4 | ch.unusedBit << 5 |
                                  ch.indirect << 6 | ch.fromB << 7);
    case 0x1: return ch.bAdr;
    case 0x2: return ch.aAdr & 0xFF;
    case 0x3: return ch.aAdr >> 8;
    case 0x4: return ch.aBank;
    case 0x5: return ch.size & 0xFF;
    case 0x6: return ch.size >> 8;
    case 0x7: return ch.indBank;
    case 0x8: return ch.tableAdr & 0xFF;
    case 0x9: return ch.tableAdr >> 8;
    case 0xA: return ch.repCount;
    case 0xB:
    case 0xF: return ch.unusedByte;
    default: return dma->snes->openBus;  // $43xC-$43xE
  }
}

static uint16_t setLow(uint16_t v, uint8_t val) { return static_cast<uint16_t>((v & 0xFF00) | val); }
static uint16_t setHigh(uint16_t v, uint8_t val) { return static_cast<uint16_t>((v & 0x00FF) | val << 8); }

void dma_write(Dma* dma, uint16_t adr, uint8_t val) {
  DmaChannel& ch = dma->channel[(adr >> 4) & 7];
  switch (adr & 0xF) {
    case 0x0:
      ch.mode = val & 7;
      ch.fixed = val & 0x08;
      ch.decrement = val & 0x10;
      ch.unusedBit = val & 0x20;
      ch.indirect = val & 0x40;
      ch.fromB = val & 0x80;
      break;
    case 0x1: ch.bAdr = val; break;
    case 0x2: ch.aAdr = setLow(ch.aAdr, val); break;
    case 0x3: ch.aAdr = setHigh(ch.aAdr, val); break;
    case 0x4: ch.aBank = val; break;
    case 0x5: ch.size = setLow(ch.size, val); break;
    case 0x6: ch.size = setHigh(ch.size, val); break;
    case 0x7: ch.indBank = val; break;
    case 0x8: ch.tableAdr = setLow(ch.tableAdr, val); break;
    case 0x9: ch.tableAdr = setHigh(ch.tableAdr, val); break;
    case 0xA: ch.repCount = val; break;
    case 0xB:
    case 0xF: ch.unusedByte = val; break;
    default: break;
  }
}

void dma_startDma(Dma* dma, uint8_t val, bool hdma) {
  for (int i = 0; i < 8; i++) {
    bool on = (val >> i) & 1;
    if (hdma) {
      dma->channel[i].hdmaActive = on;
    } else {
      dma->channel[i].dmaActive = on;
    }
  }
  if (!hdma) dma->dmaState = val != 0 ? 1 : 0;
}

static uint32_t longAdr(uint8_t bank, uint16_t adr) { return static_cast<uint32_t>(bank) << 16 | adr; }

// The time of a transfer's slots. Inside the machine's window
// (Snes::dmaLimit) a slot is its time alone, so the slots add it to pos
// only; the time goes back to the machine (clock_flush) before anything
// that can see it, and is taken up again (clock_sync) after anything that
// can close the window. Transfers between work RAM or plain ROM and the
// PPU or the WRAM port see nothing of it (the PPU the line alone, which
// no slot inside the window changes).
struct DmaClock {
  Snes* snes;
  int start;  // hPos when the time was last written back
  int pos;    // hPos with the slots since
  int limit;
};

static inline void clock_sync(DmaClock* clock) {
  clock->start = clock->pos = clock->snes->hPos;
  clock->limit = clock->snes->dmaLimit;
}

static inline void clock_flush(DmaClock* clock) {
  if (clock->pos == clock->start) return;
  snes_dmaTime(clock->snes, clock->pos - clock->start);
  clock->start = clock->pos;
}

static inline void clock_slot(DmaClock* clock, int cycles) {
  if (clock->pos + cycles <= clock->limit) {
    clock->pos += cycles;
    return;
  }
  clock_flush(clock);
  snes_dmaCycles(clock->snes, cycles);
  clock_sync(clock);
}

static void clock_align(DmaClock* clock, bool start, int syncCycles) {
  clock_flush(clock);
  snes_dmaSyncCycles(clock->snes, start, syncCycles);
  clock_sync(clock);
}

// A read of the A bus (a table byte): work RAM and plain ROM without the
// full map.
static uint8_t dma_readA(DmaClock* clock, uint32_t a) {
  Snes* snes = clock->snes;
  int time;
  if (const uint8_t* p = snes_plainRead(snes, a, &time)) {
    snes->openBus = *p;
    return *p;
  }
  clock_flush(clock);
  uint8_t v = snes_read(snes, a);
  clock_sync(clock);
  return v;
}

static void dma_transferBus(Snes* snes, uint16_t aAdr, uint8_t aBank, uint8_t bAdr, bool fromB) {
  uint32_t a = longAdr(aBank, aAdr);
  // The WRAM port cannot reach WRAM itself: the A side sees only the bus.
  if (bAdr == 0x80 && (aBank == 0x7E || aBank == 0x7F)) {
    if (fromB) {
      snes_write(snes, a, snes->openBus);
    } else {
      snes_read(snes, a);
    }
    return;
  }
  if (aBank & 0x40) {
    if (fromB) {
      snes_write(snes, a, snes_readBBus(snes, bAdr));
    } else {
      snes_writeBBus(snes, bAdr, snes_read(snes, a));
    }
    return;
  }
  bool bUsable = !(bAdr == 0x80 && aAdr < 0x2000);  // WRAM port against the WRAM mirror
  bool aBlocked = (aAdr >= 0x2100 && aAdr < 0x2200) || (aAdr >= 0x4300 && aAdr < 0x4380) || aAdr == 0x420B ||
                  aAdr == 0x420C;
  if (aBlocked) {
    if (!bUsable) return;
    if (fromB) {
      snes_readBBus(snes, bAdr);
    } else {
      snes_writeBBus(snes, bAdr, snes->openBus);
    }
    return;
  }
  if (fromB) {
    uint8_t v = bUsable ? snes_readBBus(snes, bAdr) : snes->openBus;
    snes_write(snes, a, v);
  } else {
    uint8_t v = snes_read(snes, a);
    if (bUsable) snes_writeBBus(snes, bAdr, v);
  }
}

// The transfers the inline case below leaves. Work RAM or plain ROM to the
// rest of the B bus without the full map too: there the A side blocks
// nothing, the B side only the WRAM port against work RAM, and only the
// APU ports see the time. Everything else with the time written back.
[[gnu::noinline]] static void dma_transferSlow(DmaClock* clock, uint16_t aAdr, uint8_t aBank, uint8_t bAdr,
                                               bool fromB) {
  Snes* snes = clock->snes;
  uint32_t a = longAdr(aBank, aAdr);
  int time;
  if (const uint8_t* p = fromB ? nullptr : snes_plainRead(snes, a, &time)) {
    snes->openBus = *p;
    if (bAdr >= 0x80) {
      if (bAdr != 0x80 || !snes_plainWrite(snes, a)) snes_writeBBus(snes, bAdr, *p);
    } else {
      clock_flush(clock);  // the APU runs up to the time of the write
      snes_writeBBus(snes, bAdr, *p);
    }
    return;
  }
  clock_flush(clock);
  dma_transferBus(snes, aAdr, aBank, bAdr, fromB);
  clock_sync(clock);
}

// Work RAM or plain ROM to the PPU inline.
static inline void dma_transferByte(DmaClock* clock, uint16_t aAdr, uint8_t aBank, uint8_t bAdr, bool fromB) {
  Snes* snes = clock->snes;
  int time;
  const uint8_t* p = snes_plainRead(snes, longAdr(aBank, aAdr), &time);
  if (p && bAdr < 0x40 && !fromB) {
    snes->openBus = *p;
    ppu_write(snes->ppu, bAdr, *p);
    return;
  }
  dma_transferSlow(clock, aAdr, aBank, bAdr, fromB);
}

static bool anyHdmaActive(const Dma* dma) {
  for (const DmaChannel& ch : dma->channel) {
    if (ch.hdmaActive) return true;
  }
  return false;
}

static void dma_initHdma(Dma* dma, DmaClock* clock, bool doSync, int cpuCycles) {
  if (doSync) clock_align(clock, true, 8);
  clock_slot(clock, 8);
  for (DmaChannel& ch : dma->channel) {
    if (!ch.hdmaActive) continue;
    ch.dmaActive = false;
    clock_slot(clock, 8);
    ch.repCount = dma_readA(clock, longAdr(ch.aBank, ch.aAdr));
    ch.tableAdr = static_cast<uint16_t>(ch.aAdr + 1);
    if (ch.repCount == 0) ch.terminated = true;
    if (ch.indirect) {
      clock_slot(clock, 8);
      ch.size = setLow(ch.size, dma_readA(clock, longAdr(ch.aBank, ch.tableAdr++)));
      clock_slot(clock, 8);
      ch.size = setHigh(ch.size, dma_readA(clock, longAdr(ch.aBank, ch.tableAdr++)));
    }
    ch.doTransfer = true;
  }
  if (doSync) clock_align(clock, false, cpuCycles);
}

// The frame's initialisation request: reset every channel's table state,
// then read the first entries when any channel is enabled.
static void dma_serveInitRequest(Dma* dma, DmaClock* clock, bool doSync, int cpuCycles) {
  dma->hdmaInitRequested = false;
  for (DmaChannel& ch : dma->channel) {
    ch.doTransfer = false;
    ch.terminated = false;
  }
  if (anyHdmaActive(dma)) dma_initHdma(dma, clock, doSync, cpuCycles);
}

// A line's unit of an HDMA channel at once when all its bytes fit the
// window, lie on one page of work RAM or plain ROM and go to the PPU: they
// see no time. False, with nothing done, otherwise.
static bool dma_hdmaUnit(DmaClock* clock, DmaChannel* ch) {
  Snes* snes = clock->snes;
  int length = transferLength[ch->mode];
  if (ch->fromB || clock->pos + 8 * length > clock->limit) return false;
  uint16_t* adr = ch->indirect ? &ch->size : &ch->tableAdr;
  uint8_t bank = ch->indirect ? ch->indBank : ch->aBank;
  uint32_t page = snes_page(longAdr(bank, *adr));
  int within = *adr & 0x1FFF;
  if (snes->readTimes[page] == snes_closedTime || within + length > 0x2000) return false;
  const uint8_t* offsets = bAdrOffsets[ch->mode];
  for (int n = 0; n < length; n++) {
    if (static_cast<uint8_t>(ch->bAdr + offsets[n]) >= 0x40) return false;
  }
  const uint8_t* mem = snes->pages[page] + within;
  for (int n = 0; n < length; n++) ppu_write(snes->ppu, static_cast<uint8_t>(ch->bAdr + offsets[n]), mem[n]);
  snes->openBus = mem[length - 1];
  *adr = static_cast<uint16_t>(*adr + length);
  clock->pos += 8 * length;
  return true;
}

static void dma_doHdma(Dma* dma, DmaClock* clock, bool doSync, int cpuCycles) {
  dma->hdmaRunRequested = false;
  if (!anyHdmaActive(dma)) return;
  int lastActive = 0;
  for (int i = 0; i < 8; i++) {
    if (dma->channel[i].hdmaActive && !dma->channel[i].terminated) lastActive = i;
  }
  if (doSync) clock_align(clock, true, 8);
  clock_slot(clock, 8);
  for (DmaChannel& ch : dma->channel) {
    if (!ch.hdmaActive) continue;
    ch.dmaActive = false;
    if (ch.terminated || !ch.doTransfer) continue;
    if (dma_hdmaUnit(clock, &ch)) continue;
    for (int n = 0; n < transferLength[ch.mode]; n++) {
      clock_slot(clock, 8);
      uint8_t bAdr = static_cast<uint8_t>(ch.bAdr + bAdrOffsets[ch.mode][n]);
      if (ch.indirect) {
        dma_transferByte(clock, ch.size++, ch.indBank, bAdr, ch.fromB);
      } else {
        dma_transferByte(clock, ch.tableAdr++, ch.aBank, bAdr, ch.fromB);
      }
    }
  }
  for (int i = 0; i < 8; i++) {
    DmaChannel& ch = dma->channel[i];
    if (!ch.hdmaActive || ch.terminated) continue;
    ch.repCount--;
    ch.doTransfer = ch.repCount & 0x80;
    clock_slot(clock, 8);
    uint8_t next = dma_readA(clock, longAdr(ch.aBank, ch.tableAdr));
    if (ch.repCount & 0x7F) continue;
    ch.tableAdr++;
    ch.repCount = next;
    if (ch.indirect) {
      // The last channel's final entry skips the low address byte.
      if (ch.repCount != 0 || i != lastActive) {
        clock_slot(clock, 8);
        ch.size = setLow(ch.size, dma_readA(clock, longAdr(ch.aBank, ch.tableAdr++)));
      } else {
        ch.size = setLow(ch.size, 0);
      }
      clock_slot(clock, 8);
      ch.size = setHigh(ch.size, dma_readA(clock, longAdr(ch.aBank, ch.tableAdr++)));
    }
    if (ch.repCount == 0) ch.terminated = true;
    ch.doTransfer = true;
  }
  if (doSync) clock_align(clock, false, cpuCycles);
}

// One 8-cycle slot of a general DMA; HDMA due meanwhile runs first.
static void dma_waitCycle(Dma* dma, DmaClock* clock) {
  if (dma->hdmaInitRequested) dma_serveInitRequest(dma, clock, false, 0);
  if (dma->hdmaRunRequested) dma_doHdma(dma, clock, false, 0);
  clock_slot(clock, 8);
}

// The bytes of a general DMA from slot n of its pattern on, as many as
// fit the window, stay on the A side's page of work RAM or plain ROM and
// go to the PPU or, from outside work RAM, to the WRAM port: in the window
// no HDMA falls due, and such bytes see no time. 0 when the next byte is
// not one of them.
static int dma_block(Dma* dma, DmaClock* clock, DmaChannel* ch, int n) {
  Snes* snes = dma->snes;
  if (dma->hdmaInitRequested || dma->hdmaRunRequested || ch->fromB) return 0;
  int room = (clock->limit - clock->pos) / 8;
  if (room <= 0) return 0;
  uint32_t page = snes_page(longAdr(ch->aBank, ch->aAdr));
  if (snes->readTimes[page] == snes_closedTime) return 0;
  const uint8_t* offsets = bAdrOffsets[ch->mode];
  bool toPpu = true;
  for (int i = 0; i < 4; i++) toPpu = toPpu && static_cast<uint8_t>(ch->bAdr + offsets[i]) < 0x40;
  bool toPort = ch->bAdr == 0x80 && offsets[1] == 0 && offsets[2] == 0 && offsets[3] == 0 &&
                snes->writeTimes[page] == snes_closedTime;
  if (!toPpu && !toPort) return 0;
  int within = ch->aAdr & 0x1FFF;
  int count = ch->fixed ? room : std::min(room, ch->decrement ? within + 1 : 0x2000 - within);
  count = std::min(count, ch->size == 0 ? 0x10000 : static_cast<int>(ch->size));
  const uint8_t* mem = snes->pages[page];
  int step = ch->fixed ? 0 : ch->decrement ? -1 : 1;
  uint8_t v = 0;
  for (int i = 0; i < count; i++) {
    v = mem[within];
    if (toPpu) {
      ppu_write(snes->ppu, static_cast<uint8_t>(ch->bAdr + offsets[(n + i) & 3]), v);
    } else {
      snes->ram[snes->ramAdr] = v;
      snes->ramAdr = (snes->ramAdr + 1) & 0x1FFFF;
    }
    within += step;
  }
  snes->openBus = v;
  ch->aAdr = static_cast<uint16_t>(ch->aAdr + step * count);
  ch->size = static_cast<uint16_t>(ch->size - count);
  clock->pos += 8 * count;
  return count;
}

static void dma_doDma(Dma* dma, DmaClock* clock, int cpuCycles) {
  clock_align(clock, true, 8);
  dma_waitCycle(dma, clock);
  for (DmaChannel& ch : dma->channel) {
    if (!ch.dmaActive) continue;
    dma_waitCycle(dma, clock);
    if (!ch.dmaActive) continue;
    int n = 0;
    do {
      if (int done = dma_block(dma, clock, &ch, n)) {
        if (ch.size == 0) {
          ch.dmaActive = false;
          break;
        }
        n = (n + done) & 3;
        continue;
      }
      dma_waitCycle(dma, clock);
      uint8_t bAdr = static_cast<uint8_t>(ch.bAdr + bAdrOffsets[ch.mode][n]);
      dma_transferByte(clock, ch.aAdr, ch.aBank, bAdr, ch.fromB);
      if (!ch.fixed) ch.aAdr = static_cast<uint16_t>(ch.decrement ? ch.aAdr - 1 : ch.aAdr + 1);
      ch.size--;
      if (ch.size == 0) {
        ch.dmaActive = false;
        break;
      }
      n = (n + 1) & 3;
    } while (ch.dmaActive);  // an HDMA on this channel ends the transfer
  }
  clock_align(clock, false, cpuCycles);
  dma->dmaState = 0;
}

void dma_handleDma(Dma* dma, int cpuCycles) {
  // The CPU's time since the last transfer is not in the slots' window.
  dma->snes->dmaLimit = 0;
  DmaClock clock;
  clock.snes = dma->snes;
  clock_sync(&clock);
  if (dma->hdmaInitRequested && dma->dmaState != 2) dma_serveInitRequest(dma, &clock, true, cpuCycles);
  if (dma->hdmaRunRequested && dma->dmaState != 2) dma_doHdma(dma, &clock, true, cpuCycles);
  if (dma->dmaState == 1) {
    dma->dmaState = 2;
  } else if (dma->dmaState == 2) {
    dma_doDma(dma, &clock, cpuCycles);
  }
  clock_flush(&clock);
}

bool dma_pendingTakesNoTime(const Dma* dma) { return dma->dmaState == 0 && !anyHdmaActive(dma); }

void dma_handleState(Dma* dma, StateHandler* sh) {
  sh_handleBools(sh, &dma->hdmaInitRequested, &dma->hdmaRunRequested, nullptr);
  sh_handleBytes(sh, &dma->dmaState, nullptr);
  for (DmaChannel& ch : dma->channel) {
    sh_handleBools(sh, &ch.dmaActive, &ch.hdmaActive, &ch.fixed, &ch.decrement, &ch.indirect, &ch.fromB,
                   &ch.unusedBit, &ch.doTransfer, &ch.terminated, nullptr);
    sh_handleBytes(sh, &ch.bAdr, &ch.aBank, &ch.indBank, &ch.repCount, &ch.unusedByte, &ch.mode, nullptr);
    sh_handleWords(sh, &ch.aAdr, &ch.size, &ch.tableAdr, nullptr);
  }
  // Only modes 0-7 exist; a stream from elsewhere must not index past the
  // mode tables.
  for (DmaChannel& ch : dma->channel) ch.mode &= 7;
}
