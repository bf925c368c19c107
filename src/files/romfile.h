#pragma once
// The ROM image: loading and checking it, importing it beside the executable
// and why a file was refused.

#include <cstddef>
#include <cstdint>

constexpr size_t ROM_SIZE = 0x400000;
constexpr size_t ROM_HEADERED = 0x400200;
constexpr size_t ROM_BUFFER = 0x400201;
extern uint8_t* g_rom;
// The standard CRC-32 of the 4 MiB Quillmoor 3 (USA) image without a copier
// header.
constexpr uint32_t kRomDigest = 0x448EEC19;
// The CRC-32 the accepted image must have: kRomDigest unless the program
// expects another image (the test configuration, tools/mkrom's), as it says
// before anything is loaded.
void romExpectDigest(uint32_t digest);
uint32_t romDigest();
extern const char* const kRomName; // default file name beside the executable
uint32_t crc32(const uint8_t* data, size_t size);
bool loadRom(const char* path);
// The same for name relative to the folder dirFd holds; path is how it is
// printed.
bool loadRomAt(int dirFd, const char* name, const char* path);
// Why the last loadRom could not read its file ("" when the file was read
// but is not the expected image).
const char* romProblem();
bool importRom();
// A file packed in one of the formats ROMs are downloaded in, told by the
// signature its first bytes hold.
enum RomPacking { ROM_NOT_PACKED, ROM_PACKED_ZIP, ROM_PACKED_GZIP, ROM_PACKED_7Z, ROM_PACKED_XZ, ROM_PACKED_BZIP2 };
RomPacking romPackingOf(const uint8_t* head, size_t size);
// Why loadRom refused the file it read: packed, to be unpacked first; else
// its size against 4 MiB, or its CRC-32 against the ROM's (one sentence, as
// the box and the output give it).
void romRefusalReason(char* out, size_t size);
// The warning box's text after loadRom refused path: the refusal, the
// file's name and why.
void romRefusalText(const char* path, char* out, size_t size);
