// Ppu: life cycle, frame events, B-bus registers and the memory ports, the
// save-state block and the frame copy. The renderer is in ppu_render.cpp.

#include "ppu.h"

#include <cstdlib>
#include <cstring>

#include "snes.h"
#include "statehandler.h"

// ---------------------------------------------------------------------------
// life cycle

Ppu* ppu_init(Snes* snes) {
  // malloc leaves the block unset, and only the two fields that ppu_reset carries over are filled
  // in here. ppu_reset therefore has to run before any other field is read.
  Ppu* ppu = static_cast<Ppu*>(std::malloc(sizeof(Ppu)));
  if (!ppu) return nullptr;
  ppu->snes = snes;
  ppu->pixelOutputFormat = ppu_pixelOutputFormatBGRX;
  return ppu;
}

void ppu_free(Ppu* ppu) { std::free(ppu); }

void ppu_reset(Ppu* ppu) {
  Snes* snes = ppu->snes;
  // The back pointer and the pixel format belong to the host, not to the chip's state, so both are
  // taken out before the block is zeroed and put back after it.
  uint8_t format = ppu->pixelOutputFormat;
  // Ppu is plain data: every field's zero is all-zero bytes
  std::memset(static_cast<void*>(ppu), 0, sizeof(Ppu));
  ppu->snes = snes;
  ppu->pixelOutputFormat = format;
  // The next few fields are the exceptions to the all-zero start. A step of 1 and a mosaic size of
  // 1 are what writing 0 to $2115 and $2106 would give; a size of 0 lies outside the register's
  // range.
  ppu->vramIncrement = 1;
  ppu->mosaicSize = 1;
  ppu->mosaicStartLine = 1;
  ppu->forcedBlank = true;
  ppu->fillerZero = 3;
  std::memset(ppu->rowBlank, 1, sizeof(ppu->rowBlank));
}

// ---------------------------------------------------------------------------
// frame events

void ppu_handleFrameStart(Ppu* ppu) {
  // Reset leaves evenFrame false, so the first frame start makes it true. Besides bit 7 of $213F,
  // it selects the half of pixelBuffer that ppu_putPixels copies from.
  ppu->evenFrame = !ppu->evenFrame;
  ppu->mosaicStartLine = 1;
  ppu->timeOver = false;
  ppu->rangeOver = false;
}

// Copies the live $2133 overscan bit into frameOverscan, which ppu_putPixels uses for the picture
// height. A later register write thus cannot change that height until the next call.
bool ppu_checkOverscan(Ppu* ppu) {
  ppu->frameOverscan = ppu->overscan;
  return ppu->frameOverscan;
}

void ppu_handleVblank(Ppu* ppu) {
  // Port accesses advance oamAdr, so vblank puts back the address last written to $2102/$2103 and
  // starts again at the low byte. Under forced blank the reload is skipped and the address stays
  // where the accesses left it.
  if (!ppu->forcedBlank) {
    ppu->oamAdr = ppu->oamAdrWritten;
    ppu->oamInHigh = ppu->oamInHighWritten;
    ppu->oamSecondWrite = false;
  }
  // This is outside the test above, so the interlace bit is taken over under forced blank too.
  // Until then ppu_putPixels goes on using the previous setting.
  ppu->frameInterlace = ppu->interlace;
}

// ---------------------------------------------------------------------------
// ports

void ppu_forgetLines(Ppu* ppu) {
  // With the flags cleared, no row drawn earlier can pass as still valid. This is needed whenever
  // memory changes without going through the ports, as when ppu_handleState loads a state.
  std::memset(ppu->lineKept, 0, sizeof(ppu->lineKept));
  // cgram[] or oam[] may have been written directly: the colours built from
  // them are looked over again
  ppu->cgramChanges++;
  ppu->oamChanges++;
}

// Turns vramPointer into the word address really accessed, leaving the pointer itself alone. Modes
// 1, 2 and 3 rotate the low 8, 9 or 10 bits left by three, so the top three of them end up at the
// bottom. In mode 1, 0x1225 becomes 0x1229: the low byte 0x25 shifts to 0x28 and its top bits,
// 001, fill bits 0-2. The result can exceed 0x7FFF, so callers mask it to the 0x8000 words of
// vram.
uint16_t ppu_getVramRemap(Ppu* ppu) {
  uint16_t a = ppu->vramPointer;
  switch (ppu->vramRemapMode) {
    case 1: return (a & 0xFF00) | ((a << 3) & 0x00F8) | ((a >> 5) & 7);
    case 2: return (a & 0xFE00) | ((a << 3) & 0x01F8) | ((a >> 6) & 7);
    case 3: return (a & 0xFC00) | ((a << 3) & 0x03F8) | ((a >> 7) & 7);
    default: return a;
  }
}

// oamAdr is one byte wide and counts words, so it wraps from 255 to 0. The wrap leads from the low
// table into the high table when the caller passes true, and back to the low table when it passes
// false.
static void oamAdvance(Ppu* ppu, bool wrapEntersHigh) {
  ppu->oamAdr++;
  if (ppu->oamAdr == 0) ppu->oamInHigh = wrapEntersHigh;
}

// The two tables take bytes differently. In the low table the first byte only waits in oamBuffer,
// and the second one stores the whole word; in the high table each byte is stored at once. Either
// way the address advances only after the second byte, and oamSecondWrite flips on every call.
static void oamWrite(Ppu* ppu, uint8_t val) {
  if (ppu->oamInHigh) {
    // the 32-byte high table repeats every 16 port words
    uint8_t& high = ppu->highOam[((ppu->oamAdr * 2) & 0x1E) | (ppu->oamSecondWrite ? 1 : 0)];
    if (high != val) ppu->oamChanges++;
    high = val;
    if (ppu->oamSecondWrite) oamAdvance(ppu, false);
  } else if (!ppu->oamSecondWrite) {
    ppu->oamBuffer = val;
  } else {
    const uint16_t word = static_cast<uint16_t>((val << 8) | ppu->oamBuffer);
    // Only a real difference counts as a change, so a game that uploads the same sprite table
    // every frame does not cause what is built from it to be redone.
    if (ppu->oam[ppu->oamAdr] != word) ppu->oamChanges++;
    ppu->oam[ppu->oamAdr] = word;
    oamAdvance(ppu, true);
  }
  ppu->oamSecondWrite = !ppu->oamSecondWrite;
}

// Reads share the address and the byte toggle with oamWrite, so mixing reads and writes moves one
// common position. oamBuffer is not touched, and low-table reads come straight from the stored
// word.
static uint8_t oamRead(Ppu* ppu) {
  uint8_t ret;
  if (ppu->oamInHigh) {
    // The index folds as it does for writes: oamAdr 0x11 with the second byte due gives (0x22 &
    // 0x1E) | 1, which is byte 3.
    ret = ppu->highOam[((ppu->oamAdr * 2) & 0x1E) | (ppu->oamSecondWrite ? 1 : 0)];
    if (ppu->oamSecondWrite) oamAdvance(ppu, false);
  } else if (!ppu->oamSecondWrite) {
    ret = ppu->oam[ppu->oamAdr] & 0xFF;
  } else {
    ret = ppu->oam[ppu->oamAdr] >> 8;
    oamAdvance(ppu, true);
  }
  ppu->oamSecondWrite = !ppu->oamSecondWrite;
  return ret;
}

static void cgramWrite(Ppu* ppu, uint8_t val) {
  if (!ppu->cgramSecondWrite) {
    // A lone low byte changes no colour; it waits here until the high byte arrives, and a $2121
    // write in between drops it.
    ppu->cgramBuffer = val;
  } else {
    const uint16_t word = static_cast<uint16_t>((val << 8) | ppu->cgramBuffer);
    if (ppu->cgram[ppu->cgramPointer] != word) ppu->cgramChanges++;
    // All 16 bits are stored, bit 15 included, although cgramRead never returns that bit. The
    // one-byte pointer wraps from 255 to 0 by itself.
    ppu->cgram[ppu->cgramPointer++] = word;
  }
  ppu->cgramSecondWrite = !ppu->cgramSecondWrite;
}

static uint8_t cgramRead(Ppu* ppu) {
  uint8_t ret;
  if (!ppu->cgramSecondWrite) {
    ret = ppu->cgram[ppu->cgramPointer] & 0xFF;
  } else {
    // bit 7 of the high byte is not driven: it keeps the chip's last value
    ret = (ppu->ppu2openBus & 0x80) | ((ppu->cgram[ppu->cgramPointer] >> 8) & 0x7F);
    ppu->cgramPointer++;
  }
  ppu->cgramSecondWrite = !ppu->cgramSecondWrite;
  return ret;
}

// Loads the word that the next $2139/$213A read returns. CPU reads get this buffer, never vram
// directly, so the moment of each prefetch decides what a game sees.
static void vramPrefetch(Ppu* ppu) { ppu->vramReadBuffer = ppu->vram[ppu_getVramRemap(ppu) & 0x7FFF]; }

// ---------------------------------------------------------------------------
// registers

static void writeHScroll(Ppu* ppu, int layer, uint8_t val) {
  // The value builds up over two writes. Writing 0x34 and then 0x01 gives 0x100 | 0x30 | 0x04 =
  // 0x134: bits 3-7 come from the last scroll write of either direction, bits 0-2 from the last
  // horizontal one. Both latches are shared by the four layers, so they must be updated after the
  // value is formed.
  ppu->bgLayer[layer].hScroll =
      ((val << 8) | (ppu->scrollPrev & 0xF8) | (ppu->scrollPrev2 & 0x07)) & 0x3FF;
  ppu->scrollPrev = val;
  ppu->scrollPrev2 = val;
}

static void writeVScroll(Ppu* ppu, int layer, uint8_t val) {
  // Here the whole low byte comes from scrollPrev. scrollPrev2 is left alone on purpose, as only
  // horizontal writes feed it.
  ppu->bgLayer[layer].vScroll = ((val << 8) | ppu->scrollPrev) & 0x3FF;
  ppu->scrollPrev = val;
}

// m7matrix[i] from the mode-7 latch; the centre and offsets keep 13 bits
static void writeM7(Ppu* ppu, int i, uint8_t val, bool thirteenBits) {
  // The low byte is the previous write to any mode-7 register, since m7prev is shared by the eight
  // entries. A 13-bit value is stored without sign extension: 0xFF followed by 0x1F gives 0x1FFF,
  // not -1.
  int v = (val << 8) | ppu->m7prev;
  if (thirteenBits) v &= 0x1FFF;
  ppu->m7matrix[i] = static_cast<int16_t>(v);
  ppu->m7prev = val;
}

// One register serves two neighbouring layers, the low nibble for first and the high nibble for
// the one after it. With first = 0, 0xB2 enables window 1 on layer 0; on layer 1 it enables both
// windows and inverts window 1.
static void writeWindowNibbles(Ppu* ppu, int first, uint8_t val) {
  for (int k = 0; k < 2; k++) {
    WindowLayer* w = &ppu->windowLayer[first + k];
    int n = val >> (4 * k);
    w->window1inversed = n & 1;
    w->window1enabled = n & 2;
    w->window2inversed = n & 4;
    w->window2enabled = n & 8;
  }
}

// adr is the low byte of a $21xx address. Values are split into fields as they arrive, and since
// many registers share latches or toggles, the order of the writes is part of their meaning.
void ppu_write(Ppu* ppu, uint8_t adr, uint8_t val) {
  switch (adr) {
    case 0x00:
      ppu->forcedBlank = val & 0x80;
      ppu->brightness = val & 0xF;
      break;
    case 0x01:
      ppu->objSize = val >> 5;
      // The cast keeps only bits 0-2 of val, as bits 13-15 of the word address. For 0x0A the first
      // table is at 0x4000 and the second (1 + 1) * 0x1000 above it, at 0x6000. That sum can pass
      // 0xFFFF and wraps in 16 bits.
      ppu->objTileAdr1 = static_cast<uint16_t>(val << 13);
      ppu->objTileAdr2 = static_cast<uint16_t>(ppu->objTileAdr1 + (((val >> 3) & 3) + 1) * 0x1000);
      break;
    case 0x02:
      ppu->oamAdr = ppu->oamAdrWritten = val;
      // $2102 carries only the low address bits, so the table choice is taken again from the last
      // $2103 write; oamInHigh itself may have changed since through a wrap.
      ppu->oamInHigh = ppu->oamInHighWritten;
      ppu->oamSecondWrite = false;
      break;
    case 0x03:
      ppu->oamInHigh = ppu->oamInHighWritten = val & 1;
      ppu->objPriority = val & 0x80;
      ppu->oamAdr = ppu->oamAdrWritten;
      ppu->oamSecondWrite = false;
      break;
    case 0x04: oamWrite(ppu, val); break;
    case 0x05:
      ppu->mode = val & 7;
      ppu->bg3priority = val & 8;
      for (int i = 0; i < 4; i++) ppu->bgLayer[i].bigTiles = val & (0x10 << i);
      break;
    case 0x06:
      for (int i = 0; i < 4; i++) ppu->bgLayer[i].mosaicEnabled = val & (1 << i);
      // The high nibble 0-15 stands for block sizes 1-16. The blocks are then counted from the
      // line being drawn at the time of the write.
      ppu->mosaicSize = (val >> 4) + 1;
      ppu->mosaicStartLine = static_cast<uint8_t>(ppu->snes->vPos);
      break;
    case 0x07: case 0x08: case 0x09: case 0x0A: {
      BgLayer* bg = &ppu->bgLayer[adr - 0x07];
      bg->tilemapWider = val & 1;
      bg->tilemapHigher = val & 2;
      // Bits 2-7 give the map's word address in steps of 0x400: 0x53 puts a map that is both wider
      // and higher at 0x5000.
      bg->tilemapAdr = static_cast<uint16_t>((val & 0xFC) << 8);
      break;
    }
    case 0x0B:
      // Both nibbles land in bits 12-15, hence the different shifts: 0x42 gives 0x2000 for the
      // first layer and 0x4000 for the second.
      ppu->bgLayer[0].tileAdr = static_cast<uint16_t>((val & 0x0F) << 12);
      ppu->bgLayer[1].tileAdr = static_cast<uint16_t>((val & 0xF0) << 8);
      break;
    case 0x0C:
      ppu->bgLayer[2].tileAdr = static_cast<uint16_t>((val & 0x0F) << 12);
      ppu->bgLayer[3].tileAdr = static_cast<uint16_t>((val & 0xF0) << 8);
      break;
    case 0x0D:
      // $210D and $210E each set a mode-7 offset and a scroll value of the first layer. The two
      // helpers keep separate latches, so both have to run on every write, whatever the current
      // mode is.
      writeM7(ppu, 6, val, true);
      writeHScroll(ppu, 0, val);
      break;
    case 0x0E:
      writeM7(ppu, 7, val, true);
      writeVScroll(ppu, 0, val);
      break;
    case 0x0F: case 0x11: case 0x13: writeHScroll(ppu, (adr - 0x0D) / 2, val); break;
    case 0x10: case 0x12: case 0x14: writeVScroll(ppu, (adr - 0x0E) / 2, val); break;
    case 0x15: {
      static const uint16_t increments[4] = {1, 32, 128, 128};
      ppu->vramIncrement = increments[val & 3];
      ppu->vramRemapMode = (val >> 2) & 3;
      ppu->vramIncrementOnHigh = val & 0x80;
      break;
    }
    case 0x16:
      ppu->vramPointer = (ppu->vramPointer & 0xFF00) | val;
      // Writing either half of the address refills the read buffer, so the first data read after
      // setting the address returns the word at that address.
      vramPrefetch(ppu);
      break;
    case 0x17:
      ppu->vramPointer = static_cast<uint16_t>((ppu->vramPointer & 0x00FF) | (val << 8));
      vramPrefetch(ppu);
      break;
    case 0x18: {
      // Counted on every write, even when the value stays the same, unlike the OAM and CGRAM
      // counters.
      ppu->vramWrites++;
      uint16_t* w = &ppu->vram[ppu_getVramRemap(ppu) & 0x7FFF];
      *w = (*w & 0xFF00) | val;
      // Only one of the two data ports moves the pointer, chosen by bit 7 of $2115. A game writing
      // whole words writes the moving port last, otherwise the two halves land in different words.
      if (!ppu->vramIncrementOnHigh) ppu->vramPointer += ppu->vramIncrement;
      break;
    }
    case 0x19: {
      ppu->vramWrites++;
      uint16_t* w = &ppu->vram[ppu_getVramRemap(ppu) & 0x7FFF];
      *w = static_cast<uint16_t>((*w & 0x00FF) | (val << 8));
      if (ppu->vramIncrementOnHigh) ppu->vramPointer += ppu->vramIncrement;
      break;
    }
    case 0x1A:
      ppu->m7largeField = val & 0x80;
      ppu->m7charFill = val & 0x40;
      ppu->m7yFlip = val & 2;
      ppu->m7xFlip = val & 1;
      break;
    // Entries 0-3 are the matrix and keep 16 bits; entries 4 and 5 below are the centre. Entries 6
    // and 7 are filled through $210D and $210E.
    case 0x1B: case 0x1C: case 0x1D: case 0x1E: writeM7(ppu, adr - 0x1B, val, false); break;
    case 0x1F: case 0x20: writeM7(ppu, adr - 0x1B, val, true); break;
    case 0x21:
      ppu->cgramPointer = val;
      ppu->cgramSecondWrite = false;
      break;
    case 0x22: cgramWrite(ppu, val); break;
    case 0x23: case 0x24: case 0x25: writeWindowNibbles(ppu, (adr - 0x23) * 2, val); break;
    case 0x26: ppu->window1left = val; break;
    case 0x27: ppu->window1right = val; break;
    case 0x28: ppu->window2left = val; break;
    case 0x29: ppu->window2right = val; break;
    case 0x2A:
      for (int i = 0; i < 4; i++) ppu->windowLayer[i].maskLogic = (val >> (2 * i)) & 3;
      break;
    case 0x2B:
      ppu->windowLayer[4].maskLogic = val & 3;
      ppu->windowLayer[5].maskLogic = (val >> 2) & 3;
      break;
    case 0x2C: for (int i = 0; i < 5; i++) ppu->layer[i].mainScreenEnabled = val & (1 << i); break;
    case 0x2D: for (int i = 0; i < 5; i++) ppu->layer[i].subScreenEnabled = val & (1 << i); break;
    case 0x2E: for (int i = 0; i < 5; i++) ppu->layer[i].mainScreenWindowed = val & (1 << i); break;
    case 0x2F: for (int i = 0; i < 5; i++) ppu->layer[i].subScreenWindowed = val & (1 << i); break;
    case 0x30:
      ppu->directColor = val & 1;
      ppu->addSubscreen = val & 2;
      ppu->preventMathMode = (val >> 4) & 3;
      ppu->clipMode = val >> 6;
      break;
    case 0x31:
      for (int i = 0; i < 6; i++) ppu->mathEnabled[i] = val & (1 << i);
      ppu->halfColor = val & 0x40;
      ppu->subtractColor = val & 0x80;
      break;
    case 0x32: {
      // The top three bits select channels, and one write may set several; the others keep their
      // value. 0xE0 clears all three, while 0x3F sets red alone to 31.
      uint8_t c = val & 0x1F;
      if (val & 0x80) ppu->fixedColorB = c;
      if (val & 0x40) ppu->fixedColorG = c;
      if (val & 0x20) ppu->fixedColorR = c;
      break;
    }
    case 0x33:
      ppu->interlace = val & 1;
      ppu->objInterlace = val & 2;
      // Overscan and interlace only take effect on the output once ppu_checkOverscan and
      // ppu_handleVblank copy them.
      ppu->overscan = val & 4;
      ppu->pseudoHires = val & 8;
      ppu->m7extBg = val & 0x40;
      break;
    default: break;  // $2134-$213F are read-only
  }
}

void ppu_latchHV(Ppu* ppu) {
  // Four steps of hPos make one count. A new latch overwrites the old counts but leaves the
  // low/high read toggles alone; only reading $213F resets those.
  ppu->hCount = ppu->snes->hPos >> 2;
  ppu->vCount = ppu->snes->vPos;
  ppu->countersLatched = true;
}

// Many reads change state: they latch counters, advance addresses or flip toggles, so this is no
// way to peek at a register. Values driven by either chip are also kept in its open-bus byte,
// which supplies the undriven bits of later reads.
uint8_t ppu_read(Ppu* ppu, uint8_t adr) {
  switch (adr) {
    case 0x34: case 0x35: case 0x36: {
      // the signed 16 x 8 multiplier behind M7A and the high byte of M7B
      int32_t product = ppu->m7matrix[0] * static_cast<int8_t>(ppu->m7matrix[1] >> 8);
      // The product is made unsigned before the shift, and the three addresses pick bytes 0, 1 and
      // 2. 256 times -1 is 0xFFFFFF00 and reads as 0x00, 0xFF, 0xFF.
      ppu->ppu1openBus = static_cast<uint8_t>(static_cast<uint32_t>(product) >> (8 * (adr - 0x34)));
      return ppu->ppu1openBus;
    }
    case 0x37:
      ppu_latchHV(ppu);
      return ppu->snes->openBus;
    case 0x38:
      ppu->ppu1openBus = oamRead(ppu);
      return ppu->ppu1openBus;
    case 0x39:
      ppu->ppu1openBus = ppu->vramReadBuffer & 0xFF;
      if (!ppu->vramIncrementOnHigh) {
        // The prefetch comes before the increment, so the buffer lags one step behind. With a step
        // of 1 and the address set to 0x1000, the first two reads return word 0x1000 and the third
        // returns word 0x1001. Swapping the two lines would lose that repeated word.
        vramPrefetch(ppu);
        ppu->vramPointer += ppu->vramIncrement;
      }
      return ppu->ppu1openBus;
    case 0x3A:
      ppu->ppu1openBus = ppu->vramReadBuffer >> 8;
      if (ppu->vramIncrementOnHigh) {
        vramPrefetch(ppu);
        ppu->vramPointer += ppu->vramIncrement;
      }
      return ppu->ppu1openBus;
    case 0x3B:
      ppu->ppu2openBus = cgramRead(ppu);
      return ppu->ppu2openBus;
    case 0x3C: case 0x3D: {
      bool* second = adr == 0x3C ? &ppu->hCountSecond : &ppu->vCountSecond;
      uint16_t count = adr == 0x3C ? ppu->hCount : ppu->vCount;
      // A count has nine bits and takes two reads. For 0x154 the first gives 0x54; the second
      // replaces only bit 0 with bit 8 and gives 0x55 if no other read of this chip came between.
      // Each counter has its own toggle.
      if (*second) {
        ppu->ppu2openBus = (ppu->ppu2openBus & 0xFE) | ((count >> 8) & 1);
      } else {
        ppu->ppu2openBus = count & 0xFF;
      }
      *second = !*second;
      return ppu->ppu2openBus;
    }
    case 0x3E:
      ppu->ppu1openBus = static_cast<uint8_t>((ppu->timeOver << 7) | (ppu->rangeOver << 6) |
                                              (ppu->ppu1openBus & 0x10) | 0x01);
      return ppu->ppu1openBus;
    case 0x3F:
      ppu->ppu2openBus = static_cast<uint8_t>((ppu->evenFrame << 7) | (ppu->countersLatched << 6) |
                                              (ppu->ppu2openBus & 0x20) |
                                              (ppu->snes->palTiming << 4) | 0x03);
      // Cleared only after the flag has gone into the returned byte. Resetting both toggles makes
      // the next $213C and $213D reads start with the low byte, which is how a game gets back in
      // step.
      ppu->countersLatched = false;
      ppu->hCountSecond = false;
      ppu->vCountSecond = false;
      return ppu->ppu2openBus;
    // write-only registers of the first PPU chip return its last driven value
    case 0x04: case 0x05: case 0x06: case 0x08: case 0x09: case 0x0A:
    case 0x14: case 0x15: case 0x16: case 0x18: case 0x19: case 0x1A:
    case 0x24: case 0x25: case 0x26: case 0x28: case 0x29: case 0x2A:
      return ppu->ppu1openBus;
    default:
      return ppu->snes->openBus;
  }
}

// ---------------------------------------------------------------------------
// frame output

void ppu_setPixelOutputFormat(Ppu* ppu, int format) {
  ppu->pixelOutputFormat = format ? ppu_pixelOutputFormatBGRX : ppu_pixelOutputFormatXBGR;
}

// The rows above and below the picture are cleared one row per call: the
// compiler then stores 8 bytes at a time inline, where one fill of many
// rows goes to the library, which stores a byte per step for that size. The
// work is the same; an instruction count (callgrind) counts a string
// instruction once per step, so it shows the byte steps as 8 times as many.
static void clearRows(uint8_t* out, int rows) {
  for (int r = 0; r < rows; r++) std::memset(out + r * ppu_outputPitch, 0, ppu_outputPitch);
}

void ppu_putPixels(Ppu* ppu, uint8_t* pixels) {
  // Each line fills two output rows: 239 lines from row 2 end at row 480, and 224 lines from row
  // 16 end at row 464. Whatever lies outside is cleared below, so the caller's buffer is written
  // over its full ppu_outputHeight rows.
  const int lines = ppu->frameOverscan ? 239 : 224;
  const int firstRow = ppu->frameOverscan ? 2 : 16;
  constexpr int pitch = ppu_outputPitch;
  for (int y = 0; y < lines; y++) {
    int upper = ppu->frameInterlace ? y : (ppu->evenFrame ? y : y + 239);
    int lower = ppu->frameInterlace ? y + 239 : upper;
    std::memcpy(pixels + (firstRow + 2 * y) * pitch, ppu->pixelBuffer + upper * pitch, pitch);
    std::memcpy(pixels + (firstRow + 2 * y + 1) * pitch, ppu->pixelBuffer + lower * pitch, pitch);
  }
  clearRows(pixels, firstRow);
  int end = firstRow + 2 * lines;
  clearRows(pixels + end * pitch, ppu_outputHeight - end);
}

// ---------------------------------------------------------------------------
// save state: one fixed block of 67,300 bytes, in this order

void ppu_handleState(Ppu* ppu, StateHandler* sh) {
  // Saving and loading both run through these calls, so their order is the file layout: moving,
  // adding or removing a field makes existing states unreadable. Each list must end with nullptr.
  sh_handleBools(sh, &ppu->vramIncrementOnHigh, &ppu->cgramSecondWrite, &ppu->oamInHigh,
                 &ppu->oamInHighWritten, &ppu->oamSecondWrite, &ppu->objPriority, &ppu->timeOver,
                 &ppu->rangeOver, &ppu->objInterlace, &ppu->m7largeField, &ppu->m7charFill,
                 &ppu->m7xFlip, &ppu->m7yFlip, &ppu->m7extBg, &ppu->addSubscreen,
                 &ppu->subtractColor, &ppu->halfColor, &ppu->mathEnabled[0], &ppu->mathEnabled[1],
                 &ppu->mathEnabled[2], &ppu->mathEnabled[3], &ppu->mathEnabled[4],
                 &ppu->mathEnabled[5], &ppu->forcedBlank, &ppu->bg3priority, &ppu->evenFrame,
                 &ppu->pseudoHires, &ppu->overscan, &ppu->frameOverscan, &ppu->interlace,
                 &ppu->frameInterlace, &ppu->directColor, &ppu->hCountSecond, &ppu->vCountSecond,
                 &ppu->countersLatched, nullptr);
  sh_handleBytes(sh, &ppu->vramRemapMode, &ppu->cgramPointer, &ppu->cgramBuffer, &ppu->oamAdr,
                 &ppu->oamAdrWritten, &ppu->oamBuffer, &ppu->objSize, &ppu->scrollPrev,
                 &ppu->scrollPrev2, &ppu->mosaicSize, &ppu->mosaicStartLine, &ppu->m7prev,
                 &ppu->window1left, &ppu->window1right, &ppu->window2left, &ppu->window2right,
                 &ppu->clipMode, &ppu->preventMathMode, &ppu->fixedColorR, &ppu->fixedColorG,
                 &ppu->fixedColorB, &ppu->brightness, &ppu->mode, &ppu->ppu1openBus,
                 &ppu->ppu2openBus, nullptr);
  sh_handleWords(sh, &ppu->vramPointer, &ppu->vramIncrement, &ppu->vramReadBuffer,
                 &ppu->objTileAdr1, &ppu->objTileAdr2, &ppu->hCount, &ppu->vCount, nullptr);
  sh_handleWordsS(sh, &ppu->m7matrix[0], &ppu->m7matrix[1], &ppu->m7matrix[2], &ppu->m7matrix[3],
                  &ppu->m7matrix[4], &ppu->m7matrix[5], &ppu->m7matrix[6], &ppu->m7matrix[7],
                  nullptr);
  sh_handleIntsS(sh, &ppu->m7startX, &ppu->m7startY, nullptr);
  for (BgLayer& bg : ppu->bgLayer) {
    sh_handleBools(sh, &bg.tilemapWider, &bg.tilemapHigher, &bg.bigTiles, &bg.mosaicEnabled,
                   nullptr);
    sh_handleWords(sh, &bg.hScroll, &bg.vScroll, &bg.tilemapAdr, &bg.tileAdr, nullptr);
  }
  for (Layer& l : ppu->layer) {
    sh_handleBools(sh, &l.mainScreenEnabled, &l.subScreenEnabled, &l.mainScreenWindowed,
                   &l.subScreenWindowed, nullptr);
  }
  for (WindowLayer& w : ppu->windowLayer) {
    sh_handleBools(sh, &w.window1enabled, &w.window1inversed, &w.window2enabled,
                   &w.window2inversed, nullptr);
    sh_handleBytes(sh, &w.maskLogic, nullptr);
  }
  // The counts are elements, not bytes. From here on the arrays take 67,104 bytes, 65,536 of them
  // vram; the scalars above make up the other 196.
  sh_handleWordArray(sh, ppu->vram, 0x8000);
  sh_handleWordArray(sh, ppu->cgram, 256);
  sh_handleWordArray(sh, ppu->oam, 256);
  sh_handleByteArray(sh, ppu->highOam, 32);
  sh_handleByteArray(sh, ppu->objPixelBuffer, 256);
  sh_handleByteArray(sh, ppu->objPriorityBuffer, 256);
  if (!sh->saving) {
    // A stream from a file may hold anything; keep the fields the renderer
    // uses as table indices or divisors inside the ranges the registers give.
    ppu->mode &= 7;
    ppu->objSize &= 7;
    ppu->vramRemapMode &= 3;
    ppu->clipMode &= 3;
    ppu->preventMathMode &= 3;
    ppu->brightness &= 0xF;
    ppu->fixedColorR &= 0x1F;
    ppu->fixedColorG &= 0x1F;
    ppu->fixedColorB &= 0x1F;
    // The valid range is 1-16, so a mask would not do here: 16 & 0xF would turn a legal size into
    // 0.
    if (ppu->mosaicSize < 1 || ppu->mosaicSize > 16) ppu->mosaicSize = 1;
    for (WindowLayer& w : ppu->windowLayer) w.maskLogic &= 3;
    // These keys are not in the stream, so after a load they would still describe tables built
    // from the previous state.
    ppu->plainKey = ppu->mathKey = ppu->subMathKey = 0;  // the colour tables are built again
    ppu_forgetLines(ppu);  // and every row drawn again
    std::memset(ppu->mathSetKey, 0, sizeof(ppu->mathSetKey));
  }
}
