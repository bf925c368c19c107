// The user's ROM image: read, check against the one expected digest, copy it
// beside the executable.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files.h"
#include "romfile.h"

// Reflected polynomial 0xEDB88320, initial value and final complement
// 0xFFFFFFFF; a byte table gives the same result as the bitwise loop. The
// table is made when the program is built.
static constexpr std::array<uint32_t, 256> kCrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int k = 0; k < 8; k++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[i] = c;
  }
  return table;
}();

uint32_t crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; i++) crc = kCrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

RomPacking romPackingOf(const uint8_t* head, size_t size) {
  // The signatures these formats begin with; a ROM is usually downloaded in
  // one of them. Zip has three: a first entry, an empty archive, and the
  // first part of one split into several files.
  static constexpr struct {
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

void romRefusalReason(const RomLoad& rom, char* out, size_t size) {
  if (rom.packing != ROM_NOT_PACKED) {
    snprintf(out, size, "It is %s: unpack it first and use the ROM file that comes out of it.",
             packingName(rom.packing));
  } else if (rom.got != ROM_SIZE && rom.got != ROM_HEADERED) {
    char found[48];
    if (rom.got >= ROM_BUFFER)
      snprintf(found, sizeof found, "more than %zu bytes", ROM_HEADERED);
    else
      snprintf(found, sizeof found, "%zu bytes", rom.got);
    snprintf(out, size, "It has %s; the ROM has 4 MiB (%zu bytes, or %zu with a 512-byte copier header).", found,
             ROM_SIZE, ROM_HEADERED);
  } else {
    snprintf(out, size, "Its CRC-32 is 0x%08X%s; the ROM's is 0x%08X.", rom.crc,
             rom.got == ROM_HEADERED ? " (without its 512-byte copier header)" : "", rom.digest);
  }
}

// The file's name as a refusal gives it: with whose it is when it is
// another user's.
static std::string shownRom(const RomLoad& rom, const char* path) {
  return printable(path) + (rom.theirs.empty() ? "" : " (" + rom.theirs + ")");
}

void romRefusalText(const RomLoad& rom, const char* path, char* out, size_t size) {
  if (!rom.problem.empty()) {
    snprintf(out, size, "That file cannot be read: %s.\nPick another file.\n\n%s", rom.problem.c_str(),
             printable(path).c_str());
    return;
  }
  if (rom.packing != ROM_NOT_PACKED) {
    snprintf(out, size, "That file is %s.\nUnpack it first, then pick the ROM file that comes out of it.\n\n%s",
             packingName(rom.packing), shownRom(rom, path).c_str());
    return;
  }
  char why[200];
  romRefusalReason(rom, why, sizeof why);
  snprintf(out, size, "That file is not Quillmoor 3 (USA).\nPick another file.\n\n%s\n%s", shownRom(rom, path).c_str(),
           why);
}

// Wrong size and wrong digest alike, with the reason the box gives.
static bool refuse(const RomLoad& rom, const char* path) {
  char why[200];
  romRefusalReason(rom, why, sizeof why);
  printf("%s is not the Quillmoor 3 (USA) ROM. %s\n", shownRom(rom, path).c_str(), why);
  return false;
}

static bool cannotOpen(RomLoad& rom, const char* path, const std::string& why) {
  rom.problem = why;
  printf("can't open ROM: %s (%s)\n", printable(path).c_str(), why.c_str());
  return false;
}

namespace {

// What st is when it is another user's, as a line says it ("a FIFO of
// bob's"); "" for the player's own.
std::string theirThing(Folders& f, const struct stat& st) {
  const std::string whose = othersOwner(f, st);
  if (whose.empty()) return "";
  return std::string(S_ISREG(st.st_mode) ? "a file" : noFileKind(st.st_mode)) + " of " + whose + "'s";
}

// The ROM at name in dirFd opened for reading, only where it is a regular
// file: what else holds the name (a FIFO would hold a read for ever, a
// folder or a device is no ROM) is looked at and never opened, and a link
// is followed only where it is the player's own (as root, by the rules for
// root's links). -1 with why set; theirs receives whose the file opened is.
int openRomAt(Folders& f, int dirFd, const char* name, std::string* why, std::string* theirs) {
  std::string at = name;
  LinkWalk walk;
  struct stat st;
  for (;;) {
    if (fstatat(dirFd, at.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      *why = strerror(errno);
      return -1;
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (const std::string link = theirThing(f, st); !link.empty()) {
      *why = link + ", left as it is";
      return -1;
    }
    const size_t slash = at.rfind('/');
    const std::string folderName = slash == std::string::npos ? "." : at.substr(0, slash + 1);
    struct stat folder{};
    std::string target;
    if (fstatat(dirFd, folderName.c_str(), &folder, 0) != 0 || !walk.follow(dirFd, at.c_str(), st, folder, &target)) {
      *why = fileProblem(errno);
      return -1;
    }
    at = target[0] == '/' || slash == std::string::npos ? target : at.substr(0, slash + 1) + target;
  }
  *theirs = theirThing(f, st);
  if (!S_ISREG(st.st_mode)) {
    *why = !theirs->empty()            ? *theirs + ", left as it is"
           : S_ISDIR(st.st_mode) ? "a folder, not a file"
                                 : "not a regular file";
    theirs->clear();
    return -1;
  }
  // What came at the name since it was looked at is not waited on either,
  // and is looked at again through what was opened.
  const int fd = openat(dirFd, at.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *why = std::string(strerror(errno)) + (theirs->empty() ? "" : ": " + *theirs);
    return -1;
  }
  if (fstat(fd, &st) != 0) {
    *why = strerror(errno);
    close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    close(fd);
    return -1;
  }
  *theirs = theirThing(f, st);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool loadRom(Folders& f, RomLoad& rom, const char* path) { return loadRomAt(f, rom, AT_FDCWD, path, path); }

bool loadRomAt(Folders& folders, RomLoad& rom, int dirFd, const char* name, const char* path) {
  rom.problem.clear();
  rom.theirs.clear();
  rom.packing = ROM_NOT_PACKED;
  if (dirFd == -1) return cannotOpen(rom, path, baseProblem(folders));
  std::string why, theirs;
  const int fd = openRomAt(folders, dirFd, name, &why, &theirs);
  FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
  if (fd >= 0 && !f) {
    why = strerror(errno);
    close(fd);
  }
  if (!f) return cannotOpen(rom, path, why);
  rom.image.resize(ROM_BUFFER);
  size_t got = fread(rom.image.data(), 1, ROM_BUFFER, f);
  bool readError = ferror(f) != 0;
  fclose(f);
  if (readError) return cannotOpen(rom, path, "it could not be read");
  rom.theirs = theirs;
  rom.got = got;
  rom.packing = romPackingOf(rom.image.data(), got);
  if (got == ROM_HEADERED) {
    memmove(rom.image.data(), rom.image.data() + 512, ROM_SIZE);
  } else if (got != ROM_SIZE) {
    return refuse(rom, path);
  }
  rom.crc = crc32(rom.image.data(), ROM_SIZE);
  if (rom.crc != rom.digest) return refuse(rom, path);
  rom.image.resize(ROM_SIZE);
  return true;
}

namespace {

// The file at the default name in the folder dirFd is the accepted image;
// nothing is printed.
bool romInPlace(Folders& folders, int dirFd, uint32_t digest) {
  std::string why, theirs;
  const int fd = openRomAt(folders, dirFd, kRomName, &why, &theirs);
  FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
  if (!f) {
    if (fd >= 0) close(fd);
    return false;
  }
  std::vector<uint8_t> bytes(ROM_BUFFER);
  const size_t got = fread(bytes.data(), 1, bytes.size(), f);
  const bool read = !ferror(f);
  fclose(f);
  if (!read || (got != ROM_SIZE && got != ROM_HEADERED)) return false;
  return crc32(bytes.data() + (got - ROM_SIZE), ROM_SIZE) == digest;
}

// What a refused copy into another user's folder adds: whose it is, and
// whether the game there has its ROM (image) all the same ("" for this
// user's).
std::string notYours(Folders& f, int dirFd, const uint8_t* image) {
  const std::string owner = folderOwnerOther(dirFd);
  if (owner.empty()) return "";
  std::string folder = printable(f.base);
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return ": the game's folder " + folder + " is " + owner + "'s, not yours" +
         (romInPlace(f, dirFd, crc32(image, ROM_SIZE)) ? "; it has the ROM already, so the game starts from it as it is"
                            : "; it has no ROM yet, which " + owner + " can import there");
}

}  // namespace

bool importRom(Folders& f, const uint8_t* image) {
  const std::string path = printable((f.base + std::string(kRomName)).c_str());
  // At the name itself: a link there is replaced, never followed to a file
  // of the player's that it may lead to.
  const int dir = baseFd(f);
  if (dir < 0) {
    printf("can't write %s (%s)\n", path.c_str(), baseProblem(f));
    return false;
  }
  // Another user's folder is its owner's, whatever its mode: nothing of
  // theirs is replaced, even where this user could.
  if (baseIsAnotherUsers(f) && faccessat(dir, ".", W_OK, AT_EACCESS) == 0) {
    printf("can't write %s (not this user's folder)%s\n", path.c_str(), notYours(f, dir, image).c_str());
    return false;
  }
  // Nor another user's file there (a link there is replaced, as said).
  if (const std::string theirs = othersThingAt(f, dir, kRomName, false); !theirs.empty()) {
    printf("can't write %s (%s, left as it is)\n", path.c_str(), theirs.c_str());
    return false;
  }
  if (!writeFileAtomicNoFollow(dir, kRomName, image, ROM_SIZE)) {
    int err = errno;
    printf("can't write %s (%s)%s\n", path.c_str(), strerror(err),
           err == EACCES || err == EPERM ? notYours(f, dir, image).c_str() : "");
    return false;
  }
  printf("ROM copied to %s\n", path.c_str());
  return true;
}
