#pragma once
// Dma: the eight-channel DMA controller. A general DMA (started by $420B)
// stops the CPU and copies blocks between the A bus and the B bus; HDMA
// ($420C) moves a few bytes per channel on every visible line from tables in
// memory. Everything runs inside the CPU's bus callbacks, before the access
// that finds it pending, and takes time through the machine's cycle runners.

#include <cstdint>

struct Snes;
struct StateHandler;

struct DmaChannel {
  uint8_t bAdr;      // $43x1: low byte of $21xx
  uint16_t aAdr;     // $43x2/3: DMA address, HDMA table start
  uint8_t aBank;     // $43x4
  uint16_t size;     // $43x5/6: DMA byte count (0 = 65536), HDMA indirect address
  uint8_t indBank;   // $43x7
  uint16_t tableAdr; // $43x8/9: HDMA current table address
  uint8_t repCount;  // $43xA: HDMA line counter, bit 7 = repeat
  uint8_t unusedByte;  // $43xB and $43xF: stored and read back only
  bool dmaActive;
  bool hdmaActive;
  uint8_t mode;  // $43x0 bits 0-2
  bool fixed;
  bool decrement;
  bool indirect;
  bool fromB;
  bool unusedBit;
  bool doTransfer;  // HDMA transfers on the coming line
  bool terminated;  // HDMA table ended for this frame
};

// dmaState: 0 idle, 1 started by $420B, 2 runs at the next bus access.
struct Dma {
  Snes* snes;
  DmaChannel channel[8];
  uint8_t dmaState;
  bool hdmaInitRequested;
  bool hdmaRunRequested;
};

Dma* dma_init(Snes* snes);
void dma_free(Dma* dma);
void dma_reset(Dma* dma);
// Registers $4300-$437F.
uint8_t dma_read(Dma* dma, uint16_t adr);
void dma_write(Dma* dma, uint16_t adr, uint8_t val);
// From $420B (hdma false) or $420C (hdma true).
void dma_startDma(Dma* dma, uint8_t val, bool hdma);
// At the start of every CPU bus callback, with the access's master cycles.
void dma_handleDma(Dma* dma, int cpuCycles);
void dma_handleState(Dma* dma, StateHandler* sh);

// Whether what is pending takes no time: HDMA requests with no channel
// enabled for HDMA, which dma_handleDma only clears.
bool dma_pendingTakesNoTime(const Dma* dma);

// Cheap test the bus callbacks make before calling dma_handleDma.
inline bool dma_pending(const Dma* dma) {
  return dma->dmaState != 0 || dma->hdmaInitRequested || dma->hdmaRunRequested;
}
