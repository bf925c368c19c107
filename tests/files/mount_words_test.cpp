// The mount a folder is reached through, read from a table of mounts as
// /proc/self/mountinfo gives it: the one whose remount makes the folder
// writable, which the step on a read-only disk names.
#include <gtest/gtest.h>

#include <string>

#include "platform.h"

namespace {

// A line of mountinfo: ID PARENT MAJOR:MINOR ROOT POINT OPTIONS - TYPE SOURCE
// SUPER-OPTIONS.
std::string line(int id, int parent, const std::string& root, const std::string& point, const char* ro = "rw") {
  return std::to_string(id) + " " + std::to_string(parent) + " 254:0 " + root + " " + point + " " + ro +
         ",relatime shared:1 - ext4 /dev/vda rw\n";
}

// The mounts of a machine with its root disk and the system's own folders,
// as a container has it: the root's parent is outside the table, and a
// child is listed before its parent.
const std::string kSystem = line(26, 32, "/", "/proc") + line(32, 2, "/", "/") + line(28, 32, "/", "/dev") +
                            line(31, 28, "/", "/dev/pts") + line(34, 31, "/", "/dev/pts");

TEST(MountPoint, IsTheMountAWriteInTheFolderGoesThrough) {
  struct {
    const char* name;
    std::string table, folder, point;
  } cases[] = {
      {"the root disk", kSystem, "/home/ann/qvz3", "/"},
      {"the root folder itself", kSystem, "/", "/"},
      {"a disk of its own", kSystem + line(40, 32, "/", "/home"), "/home/ann/qvz3", "/home"},
      {"a disk mounted at the folder", kSystem + line(40, 32, "/", "/home/ann/qvz3"), "/home/ann/qvz3",
       "/home/ann/qvz3"},
      {"the folder bound read-only on itself",
       kSystem + line(40, 32, "/", "/home") + line(41, 40, "/ann/qvz3", "/home/ann/qvz3", "ro"), "/home/ann/qvz3",
       "/home/ann/qvz3"},
      {"a folder above it bound on itself",
       kSystem + line(41, 32, "/home/ann", "/home/ann", "ro"), "/home/ann/qvz3", "/home/ann"},
      {"a subfolder of another disk bound at a folder above it",
       kSystem + line(40, 32, "/", "/data") + line(41, 32, "/games", "/srv/games", "ro"), "/srv/games/qvz3",
       "/srv/games"},
      {"a mount point whose name only begins the same", kSystem + line(40, 32, "/", "/home/ann/qvz"),
       "/home/ann/qvz3", "/"},
      {"a mount in a folder below it", kSystem + line(40, 32, "/", "/home/ann/qvz3/saves"), "/home/ann/qvz3", "/"},
      {"spaces and a backslash in the names, as \\040 and \\134",
       kSystem + line(40, 32, "/", "/media/my\\040disk") + line(41, 40, "/a\\134b", "/media/my\\040disk/a\\134b"),
       "/media/my disk/a\\b/qvz3", "/media/my disk/a\\b"},
      {"a tab and a newline in a name, as \\011 and \\012", kSystem + line(40, 32, "/", "/mnt/a\\011b\\012c"),
       "/mnt/a\tb\nc", "/mnt/a\tb\nc"},
      {"two mounts on one point: the later one", kSystem + line(40, 32, "/", "/m") + line(41, 40, "/", "/m/qvz3") +
       line(42, 40, "/", "/m"), "/m/qvz3", "/m"},
      {"a mount hidden by one made later over a folder above it",
       kSystem + line(40, 32, "/", "/a/b") + line(41, 32, "/", "/a"), "/a/b/qvz3", "/a"},
      {"a mount made on the root mount's own point", kSystem + line(40, 32, "/", "/"), "/home/ann/qvz3", "/"},
      {"a table with no root mount", line(26, 32, "/", "/proc"), "/home/ann/qvz3", ""},
      {"an empty table", "", "/home/ann/qvz3", ""},
      {"a relative path", kSystem, "qvz3", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat_mount_point_in(c.table, c.folder), c.point);
  }
}

TEST(MountPoint, OfThisProcessIsReadFromItsOwnMounts) {
  // The root folder is reached through the mount at "/", and /proc/self
  // through the system's own at /proc.
  EXPECT_EQ(plat_mount_point_of("/"), "/");
  EXPECT_EQ(plat_mount_point_of("/proc/self"), "/proc");
}

}  // namespace
