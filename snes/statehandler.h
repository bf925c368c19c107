#pragma once
// StateHandler: one untagged little-endian byte stream that serves both
// saving and loading. Each component lists its fields once in its
// _handleState operation; the order of those calls is the save-state format.

#include <cstdint>

struct StateHandler {
  bool saving;
  int32_t offset;
  uint8_t* data;
  int32_t allocSize;
};

// saving: an empty stream with a 1024-byte buffer; loading: a private copy of
// the size bytes at data. Returns null only when memory is exhausted.
StateHandler* sh_init(bool saving, const uint8_t* data, int size);
void sh_free(StateHandler* sh);

void sh_writeByte(StateHandler* sh, uint8_t val);
// Past the end of the input a read yields 0 and the offset stays.
uint8_t sh_readByte(StateHandler* sh);

// The variadic operations take a null-terminated list of pointers.
void sh_handleBools(StateHandler* sh, ...);
void sh_handleBytes(StateHandler* sh, ...);
void sh_handleBytesS(StateHandler* sh, ...);
void sh_handleWords(StateHandler* sh, ...);
void sh_handleWordsS(StateHandler* sh, ...);
void sh_handleInts(StateHandler* sh, ...);
void sh_handleIntsS(StateHandler* sh, ...);
void sh_handleLongLongs(StateHandler* sh, ...);
void sh_handleFloats(StateHandler* sh, ...);
void sh_handleDoubles(StateHandler* sh, ...);
void sh_handleByteArray(StateHandler* sh, uint8_t* data, int size);
void sh_handleWordArray(StateHandler* sh, uint16_t* data, int size);
void sh_placeInt(StateHandler* sh, int location, uint32_t value);
