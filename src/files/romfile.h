#pragma once
// The ROM image: loading and checking it, importing it beside the executable
// and why a file was refused.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player_copy.h"

struct Folders;

constexpr size_t ROM_SIZE = 0x400000;
constexpr size_t ROM_HEADERED = 0x400200;
constexpr size_t ROM_BUFFER = 0x400201;
// The standard CRC-32 of the 4 MiB Quillmoor 3 (USA) image without a copier
// header.
constexpr uint32_t kRomDigest = 0x448EEC19;
const char* const kRomName = ROM_FILE;  // default file name beside the executable
uint32_t crc32(const uint8_t* data, size_t size);
// A file packed in one of the formats ROMs are downloaded in, told by the
// signature its first bytes hold.
enum RomPacking { ROM_NOT_PACKED, ROM_PACKED_ZIP, ROM_PACKED_GZIP, ROM_PACKED_7Z, ROM_PACKED_XZ, ROM_PACKED_BZIP2 };
RomPacking romPackingOf(const uint8_t* head, size_t size);
// The ROM as its caller holds it: the image expected, the one read, and
// why the last file read was refused. The program holds one and hands it
// to each call.
struct RomLoad {
  // The CRC-32 the accepted image must have: kRomDigest unless the program
  // expects another image (the test configuration, tools/mkrom's), as it
  // says before anything is loaded.
  uint32_t digest = kRomDigest;
  // The image read (ROM_SIZE bytes once accepted, its copier header gone).
  std::vector<uint8_t> image;
  // Why the last file could not be read ("" when it was read but is not
  // the expected image).
  std::string problem;
  // Whose the file read is when it is another user's, as a line says it
  // ("a file of bob's"); "" for the player's own.
  std::string theirs;
  // What the last file read held: the bytes read (at most one more than
  // the largest accepted size), the kind of packed file it is and, for a
  // file of an accepted size, the CRC-32 of its image.
  size_t got = 0;
  RomPacking packing = ROM_NOT_PACKED;
  uint32_t crc = 0;
};
// Reads the file at path into rom.image and checks it; false with the
// reason printed (and kept in rom) when it is not the expected image. Only
// a regular file is read: what else holds the name (a FIFO, a folder, a
// device) is never opened, nor a link of another user's followed.
bool loadRom(Folders& folders, RomLoad& rom, const char* path);
// The same for name relative to the folder dirFd holds; path is how it is
// printed.
bool loadRomAt(Folders& folders, RomLoad& rom, int dirFd, const char* name, const char* path);
// Copies the accepted image (ROM_SIZE bytes) beside the executable.
bool importRom(Folders& folders, const uint8_t* image);
// Why loadRom refused the file it read: packed, to be unpacked first; else
// its size against 4 MiB, or its CRC-32 against the ROM's (one sentence, as
// the box and the output give it).
void romRefusalReason(const RomLoad& rom, char* out, size_t size);
// The warning box's text after loadRom refused path: the refusal, the
// file's name and why.
void romRefusalText(const RomLoad& rom, const char* path, char* out, size_t size);
