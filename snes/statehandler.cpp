/*
 * Moves values between variables and one growing byte buffer, in the direction that saving fixes
 * at sh_init. The integer, bool, float and word-array handlers go through handleValue, which
 * appends or consumes bytes at offset; byte arrays are copied as a block. While saving, offset
 * counts the bytes written and allocSize is the capacity; while loading, allocSize is the input's
 * length and offset the read position. Nothing in the stream marks types or sizes, so loading must
 * make the same calls in the same order as saving did.
 */
#include "statehandler.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

StateHandler* sh_init(bool saving, const uint8_t* data, int size) {
  StateHandler* sh = static_cast<StateHandler*>(malloc(sizeof(StateHandler)));
  if (!sh) return nullptr;
  sh->saving = saving;
  sh->offset = 0;
  if (saving) {
    sh->allocSize = 1024;
    sh->data = static_cast<uint8_t*>(malloc(sh->allocSize));
  } else {
    sh->allocSize = size > 0 ? size : 0;
    // malloc(0) may return null, which the check below would take for exhausted memory. An empty
    // input therefore gets one byte, while allocSize stays 0 so that no read touches it.
    sh->data = static_cast<uint8_t*>(malloc(sh->allocSize > 0 ? sh->allocSize : 1));
    if (sh->data && sh->allocSize > 0) memcpy(sh->data, data, sh->allocSize);
  }
  if (!sh->data) {
    free(sh);
    return nullptr;
  }
  return sh;
}

void sh_free(StateHandler* sh) {
  if (!sh) return;
  free(sh->data);
  free(sh);
}

// Makes room for n more bytes; false when memory is exhausted.
static bool reserve(StateHandler* sh, int n) {
  // Capacity grows by doubling: with offset 1000 and n 100, a 1024-byte buffer becomes 2048.
  if (sh->offset + n <= sh->allocSize) return true;
  int size = sh->allocSize;
  while (size < sh->offset + n) size *= 2;
  uint8_t* grown = static_cast<uint8_t*>(realloc(sh->data, size));
  if (!grown) return false;
  // Stored only after realloc succeeded; on failure the old block is still valid and still belongs
  // to sh.
  sh->data = grown;
  sh->allocSize = size;
  return true;
}

void sh_writeByte(StateHandler* sh, uint8_t val) {
  // Out of memory: the stream keeps what it has and the byte is dropped.
  if (!reserve(sh, 1)) return;
  sh->data[sh->offset++] = val;
}

uint8_t sh_readByte(StateHandler* sh) {
  if (sh->offset < sh->allocSize) return sh->data[sh->offset++];
  return 0;
}

// Low byte first: 0x1234 with bytes 2 is written as 34 12 and read back as 0x34 | 0x12 << 8.
// Saving returns val itself, so callers can assign the result in both directions.
static uint64_t handleValue(StateHandler* sh, uint64_t val, int bytes) {
  if (sh->saving) {
    for (int i = 0; i < bytes; i++) sh_writeByte(sh, static_cast<uint8_t>(val >> (8 * i)));
    return val;
  }
  uint64_t out = 0;
  // Widened before the shift, because a uint8_t promotes to int, too narrow for the shifts of 32
  // and more that 8-byte values need.
  for (int i = 0; i < bytes; i++) out |= static_cast<uint64_t>(sh_readByte(sh)) << (8 * i);
  return out;
}

void sh_handleBools(StateHandler* sh, ...) {
  va_list args;
  va_start(args, sh);
  // When loading, the old value is never read: it may not be a valid bool yet.
  while (bool* p = va_arg(args, bool*)) *p = handleValue(sh, sh->saving && *p ? 1 : 0, 1) != 0;
  va_end(args);
}

// One handler per integer type; the pointed-to value is copied through its
// unsigned pattern so signed values keep their two's-complement bytes.
#define SH_HANDLE_INT(name, type, utype)                                          \
  void name(StateHandler* sh, ...) {                                               \
    va_list args;                                                                  \
    va_start(args, sh);                                                            \
    while (type* p = va_arg(args, type*)) {                                        \
      *p = static_cast<type>(static_cast<utype>(                                   \
          handleValue(sh, sh->saving ? static_cast<utype>(*p) : 0, sizeof(type)))); \
    }                                                                              \
    va_end(args);                                                                  \
  }

SH_HANDLE_INT(sh_handleBytes, uint8_t, uint8_t)
SH_HANDLE_INT(sh_handleBytesS, int8_t, uint8_t)
SH_HANDLE_INT(sh_handleWords, uint16_t, uint16_t)
SH_HANDLE_INT(sh_handleWordsS, int16_t, uint16_t)
SH_HANDLE_INT(sh_handleInts, uint32_t, uint32_t)
SH_HANDLE_INT(sh_handleIntsS, int32_t, uint32_t)
SH_HANDLE_INT(sh_handleLongLongs, uint64_t, uint64_t)
#undef SH_HANDLE_INT

void sh_handleFloats(StateHandler* sh, ...) {
  va_list args;
  va_start(args, sh);
  while (float* p = va_arg(args, float*)) {
    uint32_t bits;
    // The bit pattern is copied, not converted: 1.0f travels as 0x3F800000, stored 00 00 80 3F.
    memcpy(&bits, p, 4);
    bits = static_cast<uint32_t>(handleValue(sh, bits, 4));
    memcpy(p, &bits, 4);
  }
  va_end(args);
}

void sh_handleDoubles(StateHandler* sh, ...) {
  va_list args;
  va_start(args, sh);
  while (double* p = va_arg(args, double*)) {
    uint64_t bits;
    memcpy(&bits, p, 8);
    bits = handleValue(sh, bits, 8);
    memcpy(p, &bits, 8);
  }
  va_end(args);
}

void sh_handleByteArray(StateHandler* sh, uint8_t* data, int size) {
  if (size <= 0) return;
  if (sh->saving) {
    // Without memory the whole block is left out, not just its tail.
    if (!reserve(sh, size)) return;
    memcpy(sh->data + sh->offset, data, size);
    sh->offset += size;
    return;
  }
  // A stream that ends early loads the missing bytes as 0.
  int have = sh->allocSize - sh->offset;
  int n = have < size ? (have > 0 ? have : 0) : size;
  memcpy(data, sh->data + sh->offset, n);
  // With 3 bytes left and size 8, 3 are copied, 5 are zeroed and offset advances by 3.
  memset(data + n, 0, size - n);
  sh->offset += n;
}

void sh_handleWordArray(StateHandler* sh, uint16_t* data, int size) {
  // size counts words, so the stream moves by twice as many bytes.
  for (int i = 0; i < size; i++) data[i] = static_cast<uint16_t>(handleValue(sh, data[i], 2));
}

void sh_placeInt(StateHandler* sh, int location, uint32_t value) {
  if (location < 0) return;
  if (sh->offset < location + 4) {
    if (!reserve(sh, location + 4 - sh->offset)) return;
    // Clears any gap up to location as well: offset 8 and location 20 zero bytes 8 to 23 and leave
    // offset at 24. A location wholly inside the written part is overwritten without moving
    // offset.
    memset(sh->data + sh->offset, 0, location + 4 - sh->offset);
    sh->offset = location + 4;
  }
  for (int i = 0; i < 4; i++) sh->data[location + i] = static_cast<uint8_t>(value >> (8 * i));
}
