#pragma once
// Ppu: the picture unit. The B-bus registers $2100-$213F with their write
// latches and read-port open-bus values, the three video memories (VRAM,
// CGRAM, OAM) behind their ports, and a per-line renderer that the machine
// calls at hPos 512 of every visible line. The finished frame lives in
// pixelBuffer until the front end copies it out with ppu_putPixels.
//
// The machine reads evenFrame and frameInterlace directly for its frame
// lengths; developer tools may write layer[] between frames, and vram[],
// cgram[], oam[] and highOam[] too, followed by ppu_forgetLines.

#include <cstdint>

struct Snes;
struct StateHandler;

struct BgLayer {
  uint16_t hScroll;  // 10 bits used
  uint16_t vScroll;
  bool tilemapWider;   // 64 tiles wide
  bool tilemapHigher;  // 64 tiles high
  uint16_t tilemapAdr;  // word address
  uint16_t tileAdr;     // word address of the character data
  bool bigTiles;        // 16 x 16 tiles
  bool mosaicEnabled;
};

// Screen designation of BG1-BG4 (0-3) and sprites (4).
struct Layer {
  bool mainScreenEnabled;
  bool subScreenEnabled;
  bool mainScreenWindowed;
  bool subScreenWindowed;
};

// Window settings of BG1-BG4 (0-3), sprites (4) and the colour window (5).
struct WindowLayer {
  bool window1enabled;
  bool window2enabled;
  bool window1inversed;
  bool window2inversed;
  uint8_t maskLogic;  // 0 OR, 1 AND, 2 XOR, 3 XNOR
};

// Byte offset of blue within each 4-byte output pixel; green and red follow.
// Format 1 (bytes x B G R) reads as an RGBX8888 word on a little-endian host.
constexpr uint8_t ppu_pixelOutputFormatXBGR = 0;  // bytes B G R x
constexpr uint8_t ppu_pixelOutputFormatBGRX = 1;  // bytes x B G R

constexpr int ppu_pixelBufferRows = 478;  // two fields of 239 lines
constexpr int ppu_outputWidth = 512;
constexpr int ppu_outputHeight = 480;
constexpr int ppu_outputPitch = ppu_outputWidth * 4;  // bytes per output row
constexpr int ppu_lineSettingsBytes = 172;  // room for the settings a line is drawn with

// Layer numbers returned by the pixel walk.
constexpr int ppu_layerObj = 4;
constexpr int ppu_layerBackdrop = 5;
constexpr int ppu_layerObjNoMath = 6;  // sprite with palette 0-3

struct Ppu {
  Snes* snes;
  // VRAM and its port
  uint16_t vram[0x8000];
  uint16_t vramPointer;
  bool vramIncrementOnHigh;
  uint16_t vramIncrement;
  uint8_t vramRemapMode;
  uint16_t vramReadBuffer;
  // CGRAM and its port
  uint16_t cgram[256];
  uint8_t cgramPointer;
  bool cgramSecondWrite;
  uint8_t cgramBuffer;
  // OAM and its port
  uint16_t oam[256];
  uint8_t highOam[32];
  uint8_t oamAdr;
  uint8_t oamAdrWritten;
  bool oamInHigh;
  bool oamInHighWritten;
  bool oamSecondWrite;
  uint8_t oamBuffer;
  // the sprites of the current line, and the limits it met
  uint8_t objPixelBuffer[256];
  uint8_t objPriorityBuffer[256];
  bool timeOver;
  bool rangeOver;
  // From here to directColor: the settings a line is drawn with (see
  // lineRecord below).
  // sprites
  bool objPriority;
  uint16_t objTileAdr1;
  uint16_t objTileAdr2;
  uint8_t objSize;
  bool objInterlace;
  // backgrounds
  BgLayer bgLayer[4];
  uint8_t scrollPrev;
  uint8_t scrollPrev2;
  uint8_t mosaicSize;
  uint8_t mosaicStartLine;
  // screen designation
  Layer layer[5];
  // mode 7
  int16_t m7matrix[8];  // A B C D centreX centreY hOffset vOffset
  uint8_t m7prev;
  bool m7largeField;
  bool m7charFill;
  bool m7xFlip;
  bool m7yFlip;
  bool m7extBg;
  int32_t m7startX;
  int32_t m7startY;
  // windows
  WindowLayer windowLayer[6];
  uint8_t window1left;
  uint8_t window1right;
  uint8_t window2left;
  uint8_t window2right;
  // colour math
  uint8_t clipMode;
  uint8_t preventMathMode;
  bool addSubscreen;
  bool subtractColor;
  bool halfColor;
  bool mathEnabled[6];
  uint8_t fixedColorR;
  uint8_t fixedColorG;
  uint8_t fixedColorB;
  // display settings
  bool forcedBlank;
  uint8_t brightness;
  uint8_t mode;
  bool bg3priority;
  bool evenFrame;
  bool pseudoHires;
  bool overscan;
  bool frameOverscan;
  bool interlace;
  bool frameInterlace;
  bool directColor;
  // counters and open bus
  uint16_t hCount;
  uint16_t vCount;
  bool hCountSecond;
  bool vCountSecond;
  bool countersLatched;
  uint8_t ppu1openBus;
  uint8_t ppu2openBus;
  // frame output
  uint8_t pixelBuffer[512 * 4 * ppu_pixelBufferRows];
  uint8_t pixelOutputFormat;
  // renderer tables, not part of the state: output bytes of each 5-bit
  // component through the brightness, and through math with the fixed
  // colour ([unhalved, halved][blue, green, red]), for the settings that
  // tablesKey holds (0 before the first line); the latter only once a line
  // has needed them, for the settings fixedKey holds
  uint32_t tablesKey;
  uint32_t fixedKey;
  uint8_t brightTable[32];
  uint8_t fixedTable[2][3][32];
  // Output colours of the palette entries, not part of the state either:
  // each an 8-byte pixel pair in the output format with the filler bytes
  // 0, through the brightness alone (plain), through math with the fixed
  // colour (math), and for sprites palettes 0-3 plain and 4-7 through math
  // (objMath, entries 0x80-0xFF only). Built from the CGRAM values in
  // colourSource for the settings plainKey and mathKey hold (0: none yet);
  // colourSource is compared with cgram[] before a line only when
  // cgramChanges has moved since coloursAt, so no writer of the settings
  // needs to know of them.
  uint32_t plainKey;
  uint32_t mathKey;
  uint64_t coloursAt;
  uint16_t colourSource[256];
  uint64_t plainColour[256];
  uint64_t mathColour[256];
  uint64_t objMathColour[256];
  // Math colours built before, in a slot that the renderer folds from their
  // mathKey (mathSetKey 0: empty), so that lines that step the fixed colour
  // (a fade down the screen) find them again on the next frame; all emptied
  // when the CGRAM values change.
  uint32_t mathSetKey[32];
  uint64_t mathSet[32][256];
  // Math with the sub screen through the brightness, by main and sub
  // component, for the settings subMathKey holds (0: none yet).
  uint32_t subMathKey;
  uint8_t subMathTable[32][32];
  // Bit f set while the filler bytes of output format f are 0 all over
  // pixelBuffer (both after a reset): the renderer then writes whole pixel
  // pairs instead of keeping those bytes. Rendering in one format clears
  // the other's bit, since its colour bytes are the other's fillers.
  uint8_t fillerZero;
  // Per row of pixelBuffer: 1 while the row is all zero bytes (every row
  // after a reset, a row blanked with the fillers 0), so that a blank line
  // over a blank row writes nothing. Only the renderer writes pixelBuffer.
  uint8_t rowBlank[ppu_pixelBufferRows];
  // What each row of pixelBuffer was last drawn from, so that a line drawn
  // again from the same (a still picture: each field's rows are drawn every
  // other frame) leaves its row as it is: the settings (objPriority to
  // directColor, byte for byte), the output format, and the VRAM and CGRAM
  // as they stood, by the count of VRAM port writes (vramWrites) and of
  // CGRAM port writes that changed a colour (cgramChanges). The sprites are
  // evaluated every line all the same; a line with sprite pixels also needs
  // its record's to have come from the same OAM (oamChanges, port writes
  // that changed a byte of oam[] or highOam[]) and OAM address. Counted
  // writes, so that a line that is not kept costs no compare of the arrays;
  // ppu_forgetLines moves both counts for the writers of the arrays.
  // lineKept 0: the row has no record (after a reset, a state load,
  // ppu_forgetLines, or a write to the row by other means).
  uint64_t vramWrites;
  uint64_t cgramChanges;
  uint64_t oamChanges;
  uint8_t lineKept[ppu_pixelBufferRows];
  struct LineRecord {
    uint64_t vramWrites;
    uint64_t cgramChanges;
    uint64_t oamChanges;  // 0 for a line without sprite pixels
    bool sprites;
    uint8_t oamAdr;
    uint8_t format;
    uint8_t settings[ppu_lineSettingsBytes];
  } lineRecord[ppu_pixelBufferRows];
  // Bit (line - 1) & 0xFF set where some sprite passes the first range
  // test (by its y and the taller size, see ppu_evaluateSprites): a line
  // whose bit is clear has no sprite, so its evaluation is skipped. Built
  // for the OAM of spriteLinesChanges and the height spriteLinesTallest (0:
  // none built), and only once a line finds oamChanges as the line before
  // it did (spriteLinesSeen), so that OAM written on every line costs a
  // compare and no build.
  uint64_t spriteLines[4];
  uint64_t spriteLinesChanges;
  uint64_t spriteLinesSeen;
  uint8_t spriteLinesTallest;
  // Whether objPixelBuffer holds a sprite pixel on the line being drawn,
  // found once when its sprites are evaluated.
  bool lineSprites;
};

// lifecycle: ppu_init returns null only when memory is exhausted; the
// structure is not reset (the machine calls ppu_reset before use)
Ppu* ppu_init(Snes* snes);
void ppu_free(Ppu* ppu);
void ppu_reset(Ppu* ppu);
void ppu_handleState(Ppu* ppu, StateHandler* sh);

// frame events, called by the machine
void ppu_handleFrameStart(Ppu* ppu);
void ppu_runLine(Ppu* ppu, int line);  // 1-224, or 1-239 with frameOverscan
bool ppu_checkOverscan(Ppu* ppu);      // at line 225: true = 239 lines
void ppu_handleVblank(Ppu* ppu);

// B bus: adr 0x00-0x3F stands for $2100 + adr
uint8_t ppu_read(Ppu* ppu, uint8_t adr);
void ppu_write(Ppu* ppu, uint8_t adr, uint8_t val);
// the counter latch, the same as a read of $2137
void ppu_latchHV(Ppu* ppu);

// frame output: pixels holds 512 x 480 pixels of 4 bytes (983,040 bytes)
void ppu_putPixels(Ppu* ppu, uint8_t* pixels);
void ppu_setPixelOutputFormat(Ppu* ppu, int format);

// ports
uint16_t ppu_getVramRemap(Ppu* ppu);
// Whoever writes vram[], cgram[], oam[] or highOam[] other than through
// the ports (tests, tools) calls this before the next line is drawn: the
// rows drawn from the old contents are drawn again, the colours built from
// the old CGRAM built again.
void ppu_forgetLines(Ppu* ppu);

// renderer, exported for tests and developer tools
// The pixel walk: the winning layer (0-3 BG, 4 sprite, 5 backdrop, 6 sprite
// of palettes 0-3) and its 5-bit colour.
int ppu_getPixel(Ppu* ppu, int x, int y, bool sub, int* r, int* g, int* b);
// Modes 0-6; x, y already mosaic-adjusted; sub selects the hi-res column.
int ppu_getPixelForBgLayer(Ppu* ppu, int x, int y, int layer, bool priority, bool sub);
void ppu_handleOPT(Ppu* ppu, int layer, int* lx, int* ly);
uint16_t ppu_getOffsetValue(Ppu* ppu, int col, int row);
void ppu_calculateMode7Starts(Ppu* ppu, int y);
int ppu_getPixelForMode7(Ppu* ppu, int x, int layer, bool priority);
void ppu_evaluateSprites(Ppu* ppu, int line);
bool ppu_getWindowState(Ppu* ppu, int layer, int x);
void ppu_handlePixel(Ppu* ppu, int x, int y);
