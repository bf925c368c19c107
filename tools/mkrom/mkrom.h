#pragma once
// The synthetic 4 MiB HiROM image of the test configuration: a small 65816
// program that behaves like a game towards the shell (frames driven by the
// vertical-blank interrupt, joypads read into work RAM, DMA uploads, a sound
// program uploaded to the SPC700 through the ports, a few sprites, and a
// start counter in battery RAM).

#include <cstdint>
#include <vector>

// Work RAM and battery RAM cells the program keeps (for tests).
constexpr uint32_t MKROM_FRAME_COUNT = 0x0000;  // 16-bit, NMIs seen
constexpr uint32_t MKROM_JOY1 = 0x0010;         // 16-bit, auto-read word of port 1
constexpr uint32_t MKROM_JOY2 = 0x0012;         // 16-bit, port 2
constexpr uint32_t MKROM_SPC_DONE = 0x0020;     // 1 once the sound program runs
constexpr uint32_t MKROM_OAM_SHADOW = 0x0200;   // 544 bytes sent to OAM every frame
constexpr uint32_t MKROM_SRAM_SIZE = 0x2000;    // battery RAM size of the header
constexpr uint32_t MKROM_SRAM_FRAMES = 0x0000;  // battery RAM: last frame count (16-bit)
constexpr uint32_t MKROM_SRAM_STARTS = 0x0002;  // battery RAM: resets seen (8-bit)

// The 4 MiB image whose standard CRC-32 is digest.
std::vector<uint8_t> mkrom_build(uint32_t digest);

// A moving level screen for the renderer's benchmarks (512 KiB HiROM, no
// battery RAM): Mode 1 with BG1 and BG2 at 4 bits (64 x 32 maps) scrolling
// every frame at different speeds, a BG3 status bar at 2 bits in front,
// 128 sprites of 8 x 8 and 16 x 16 moving every frame, a backdrop gradient
// by HDMA, colour math with the fixed colour on BG2, and window 1 hiding
// the left 8 columns of BG1 and BG2. The CPU waits in WAI between NMIs.
std::vector<uint8_t> mkrom_buildLevel();
