// The user's ROM image: read, check against the one expected digest, copy it
// beside the executable.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files.h"
#include "romfile.h"

static uint32_t g_romDigest = kRomDigest;
void romExpectDigest(uint32_t digest) { g_romDigest = digest; }
uint32_t romDigest() { return g_romDigest; }

const char* const kRomName = ROM_FILE;

uint8_t* g_rom;

// Reflected polynomial 0xEDB88320, initial value and final complement
// 0xFFFFFFFF; a byte table gives the same result as the bitwise loop.
static void fillCrcTable(uint32_t* table) {
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int k = 0; k < 8; k++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[i] = c;
  }
}

uint32_t crc32(const uint8_t* data, size_t size) {
  static uint32_t table[256];
  if (!table[1]) fillCrcTable(table);
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; i++) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

static char g_romProblem[160];
// Why the last file read was not the image: the bytes read (at most one
// more than the largest accepted size), the kind of packed file it is and,
// for a file of an accepted size, the CRC-32 of its image.
static size_t g_romGot;
static RomPacking g_romPacking;
static uint32_t g_romCrc;

const char* romProblem() { return g_romProblem; }

RomPacking romPackingOf(const uint8_t* head, size_t size) {
  // The signatures these formats begin with; a ROM is usually downloaded in
  // one of them. Zip has three: a first entry, an empty archive, and the
  // first part of one split into several files.
  static const struct {
    RomPacking kind;
    const char* magic;
    size_t length;
  } kSignatures[] = {
      {ROM_PACKED_ZIP, "PK\x03\x04", 4},
      {ROM_PACKED_ZIP, "PK\x05\x06", 4},
      {ROM_PACKED_ZIP, "PK\x07\x08", 4},
      {ROM_PACKED_GZIP, "\x1F\x8B", 2},
      {ROM_PACKED_7Z, "7z\xBC\xAF\x27\x1C", 6},
      {ROM_PACKED_XZ, "\xFD" "7zXZ\x00", 6},
  };
  for (const auto& s : kSignatures)
    if (size >= s.length && !memcmp(head, s.magic, s.length)) return s.kind;
  // "BZh" and the block size, '1' to '9'.
  if (size >= 4 && !memcmp(head, "BZh", 3) && head[3] >= '1' && head[3] <= '9') return ROM_PACKED_BZIP2;
  return ROM_NOT_PACKED;
}

// What a packed file is, as "It is ..." and "That file is ..." say it.
static const char* packingName(RomPacking kind) {
  switch (kind) {
    case ROM_PACKED_ZIP: return "a zip archive";
    case ROM_PACKED_GZIP: return "a gzip-compressed file";
    case ROM_PACKED_7Z: return "a 7z archive";
    case ROM_PACKED_XZ: return "an xz-compressed file";
    case ROM_PACKED_BZIP2: return "a bzip2-compressed file";
    case ROM_NOT_PACKED: break;
  }
  return "";
}

void romRefusalReason(char* out, size_t size) {
  if (g_romPacking != ROM_NOT_PACKED) {
    snprintf(out, size, "It is %s: unpack it first and use the ROM file that comes out of it.",
             packingName(g_romPacking));
  } else if (g_romGot != ROM_SIZE && g_romGot != ROM_HEADERED) {
    char found[48];
    if (g_romGot >= ROM_BUFFER)
      snprintf(found, sizeof found, "more than %zu bytes", ROM_HEADERED);
    else
      snprintf(found, sizeof found, "%zu bytes", g_romGot);
    snprintf(out, size, "It has %s; the ROM has 4 MiB (%zu bytes, or %zu with a 512-byte copier header).", found,
             ROM_SIZE, ROM_HEADERED);
  } else {
    snprintf(out, size, "Its CRC-32 is 0x%08X%s; the ROM's is 0x%08X.", g_romCrc,
             g_romGot == ROM_HEADERED ? " (without its 512-byte copier header)" : "", g_romDigest);
  }
}

void romRefusalText(const char* path, char* out, size_t size) {
  if (g_romProblem[0]) {
    snprintf(out, size, "That file cannot be read: %s.\nPick another file.\n\n%s", g_romProblem, printable(path).c_str());
    return;
  }
  if (g_romPacking != ROM_NOT_PACKED) {
    snprintf(out, size, "That file is %s.\nUnpack it first, then pick the ROM file that comes out of it.\n\n%s",
             packingName(g_romPacking), printable(path).c_str());
    return;
  }
  char why[200];
  romRefusalReason(why, sizeof why);
  snprintf(out, size, "That file is not Quillmoor 3 (USA).\nPick another file.\n\n%s\n%s", printable(path).c_str(), why);
}

// Wrong size and wrong digest alike, with the reason the box gives.
static bool refuse(const char* path) {
  char why[200];
  romRefusalReason(why, sizeof why);
  printf("%s is not the Quillmoor 3 (USA) ROM. %s\n", printable(path).c_str(), why);
  return false;
}

bool loadRom(const char* path) { return loadRomAt(AT_FDCWD, path, path); }

bool loadRomAt(int dirFd, const char* name, const char* path) {
  g_romProblem[0] = 0;
  g_romPacking = ROM_NOT_PACKED;
  // A FIFO or a device would hold fopen or fread for ever.
  FILE* f = dirFd == -1 ? nullptr : openRegularFileAt(dirFd, name, g_romProblem, sizeof g_romProblem);
  if (dirFd == -1) snprintf(g_romProblem, sizeof g_romProblem, "%s", baseProblem());
  if (!f) {
    printf("can't open ROM: %s (%s)\n", printable(path).c_str(), g_romProblem);
    return false;
  }
  if (!g_rom) g_rom = (uint8_t*)malloc(ROM_BUFFER);
  if (!g_rom) {
    fclose(f);
    snprintf(g_romProblem, sizeof g_romProblem, "out of memory");
    printf("can't open ROM: %s (%s)\n", printable(path).c_str(), g_romProblem);
    return false;
  }
  size_t got = fread(g_rom, 1, ROM_BUFFER, f);
  bool readError = ferror(f) != 0;
  fclose(f);
  if (readError) {
    snprintf(g_romProblem, sizeof g_romProblem, "it could not be read");
    printf("can't open ROM: %s (%s)\n", printable(path).c_str(), g_romProblem);
    return false;
  }
  g_romGot = got;
  g_romPacking = romPackingOf(g_rom, got);
  if (got == ROM_HEADERED) {
    memmove(g_rom, g_rom + 512, ROM_SIZE);
  } else if (got != ROM_SIZE) {
    return refuse(path);
  }
  g_romCrc = crc32(g_rom, ROM_SIZE);
  if (g_romCrc != g_romDigest) return refuse(path);
  return true;
}

namespace {

// The file at the default name in the folder dirFd is the accepted image;
// nothing is printed.
bool romInPlace(int dirFd) {
  char why[128];
  FILE* f = openRegularFileAt(dirFd, kRomName, why, sizeof why);
  if (!f) return false;
  std::vector<uint8_t> bytes(ROM_BUFFER);
  const size_t got = fread(bytes.data(), 1, bytes.size(), f);
  const bool read = !ferror(f);
  fclose(f);
  if (!read || (got != ROM_SIZE && got != ROM_HEADERED)) return false;
  return crc32(bytes.data() + (got - ROM_SIZE), ROM_SIZE) == g_romDigest;
}

// What a refused copy into another user's folder adds: whose it is, and
// whether the game there has its ROM all the same ("" for this user's).
std::string notYours(int dirFd) {
  const std::string owner = folderOwnerOther(dirFd);
  if (owner.empty()) return "";
  std::string folder = printable(g_base);
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return ": the game's folder " + folder + " is " + owner + "'s, not yours" +
         (romInPlace(dirFd) ? "; it has the ROM already, so the game starts from it as it is"
                            : "; it has no ROM yet, which " + owner + " can import there");
}

}  // namespace

bool importRom() {
  const std::string path = printable((g_base + std::string(kRomName)).c_str());
  // At the name itself: a link there is replaced, never followed to a file
  // of the player's that it may lead to.
  const int dir = baseFd();
  if (dir < 0) {
    printf("can't write %s (%s)\n", path.c_str(), baseProblem());
    return false;
  }
  // Another user's folder is its owner's, whatever its mode: nothing of
  // theirs is replaced, even where this user could.
  if (baseIsAnotherUsers() && faccessat(dir, ".", W_OK, AT_EACCESS) == 0) {
    printf("can't write %s (not this user's folder)%s\n", path.c_str(), notYours(dir).c_str());
    return false;
  }
  // Nor another user's file there (a link there is replaced, as said).
  if (const std::string theirs = othersThingAt(dir, kRomName, false); !theirs.empty()) {
    printf("can't write %s (%s, left as it is)\n", path.c_str(), theirs.c_str());
    return false;
  }
  if (!writeFileAtomicNoFollow(dir, kRomName, g_rom, ROM_SIZE)) {
    int err = errno;
    printf("can't write %s (%s)%s\n", path.c_str(), strerror(err),
           err == EACCES || err == EPERM ? notYours(dir).c_str() : "");
    return false;
  }
  printf("ROM copied to %s\n", path.c_str());
  return true;
}
