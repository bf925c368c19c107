// What scripts/setup and scripts/deps say is true, and says what to do:
// one package is one package, the first line reads as one sentence, an
// --import the game would refuse is refused before the build, a build
// stopped with Ctrl-C is told as stopped, /tmp that takes no file is worked
// around, and sudo with no terminal to ask on is told with the ways on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../support/command_run.h"
#include "../support/as_nobody.h"
#include "../support/shell_files.h"

namespace {

// TEXT quoted for sh, as one word.
std::string shellQuoted(const std::string& text) {
  std::string q = "'";
  for (char ch : text) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

void executable(const std::string& path, const std::string& text) {
  writeFile(path, text);
  chmod(path.c_str(), 0755);
}

// TMPDIR or /tmp, as the suite's temporary folders use it.
std::string tempBase() {
  const std::string t = tempTemplate("");
  return t.substr(0, t.rfind('/') + 1);
}

// A folder of the test's own, in base (a folder that others may pass).
std::string freshFolder(const std::string& base, const char* tag) {
  std::string tmpl = base + "qvz3" + tag + "XXXXXX";
  const char* d = mkdtemp(tmpl.data());
  if (!d) return "";
  chmod(d, 0755);
  return std::string(d) + "/";
}

// A checkout of the same shape as the real one, small: the real setup and
// deps, a program that builds in a moment (or, with QVZ_WAIT_IN_BUILD set,
// a build that says "the build waits" and waits until it is stopped), the
// menu entry's rules and the icon. DEPS_MISSING lists the packages a stub
// deps calls missing (then deps installs nothing); none otherwise.
struct Checkout {
  std::string top, co, home;
  explicit Checkout(const std::string& base = tempBase()) {
    top = freshFolder(base, "words");
    co = top + "co/";
    home = top + "home/";
    for (const std::string& d : {co, co + "scripts", co + "src", co + "src/app", home, home + "bin"})
      mkdir(d.c_str(), 0755);
    EXPECT_EQ(system(("cp '" QVZ_SOURCE_DIR "/scripts/setup' '" QVZ_SOURCE_DIR "/scripts/deps' '" QVZ_SOURCE_DIR
                      "/scripts/qvz3.svg' '" + co + "scripts/' && cp -R '" QVZ_SOURCE_DIR "/scripts/lib' '" + co +
                      "scripts/' && cp '" QVZ_SOURCE_DIR "/src/app/desktop.cmake' '" +
                      co + "src/app/'").c_str()),
              0);
    writeFile(co + "CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(checkout C)\nadd_subdirectory(src)\n");
    writeFile(co + "src/CMakeLists.txt",
              "if(DEFINED ENV{QVZ_WAIT_IN_BUILD})\n"
              "  add_custom_command(OUTPUT waited.c COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/wait.sh)\n"
              "  add_executable(qvz3 main.c waited.c)\n"
              "else()\n"
              "  add_executable(qvz3 main.c)\n"
              "endif()\n"
              "install(TARGETS qvz3 RUNTIME DESTINATION . COMPONENT game)\n"
              "include(app/desktop.cmake)\n");
    writeFile(co + "src/wait.sh", "#!/bin/sh\necho the build waits\nwhile :; do sleep 1; done\n");
    writeFile(co + "src/main.c",
              "#include <fcntl.h>\n#include <stdio.h>\n#include <string.h>\n"
              "int main(int argc, char** argv) {\n"
              // Opened without waiting: a FIFO would hold it for ever.
              "  if (argc > 2 && !strcmp(argv[1], \"--import\")) printf(open(argv[2], O_RDONLY | O_NONBLOCK) >= 0 ? "
              "\"read %s\\n\" : \"can't open %s\\n\", argv[2]);\n"
              "  return 0;\n}\n");
    EXPECT_EQ(system(("cd '" + co + "' && git init -q && git add -A && "
                      "git -c user.name=t -c user.email=t@t commit -q -m checkout").c_str()),
              0);
  }
  ~Checkout() { EXPECT_EQ(system(("rm -rf '" + top + "'").c_str()), 0); }
  // deps as a stub: these packages missing (of 18), and an install of them
  // that succeeds.
  void stubDeps(const std::string& missing) const {
    executable(co + "scripts/deps",
               "#!/bin/sh\n"
               "case \"${1-}\" in\n"
               "  --missing) for p in " + missing + "; do echo \"$p\"; done ;;\n"
               "  --list) for i in $(seq 18); do echo \"p$i\"; done ;;\n"
               "esac\n");
  }
  std::string env() const {
    return "PATH='" + home + "bin':\"$PATH\" SDL_VIDEODRIVER=dummy HOME='" + home +
           "' XDG_DATA_HOME= XDG_CURRENT_DESKTOP=test ";
  }
  // after: more of the environment, in place of what env() sets.
  std::string setup(const std::string& args, int* status, const std::string& after = "") const {
    return run("cd '" + home + "' && " + env() + after + "'" + co + "scripts/setup' " + args, status);
  }
};

bool haveGit() { return system("command -v git >/dev/null 2>&1") == 0; }

TEST(SetupWords, OnePackageIsOneAndTheFirstLineReadsAsOneSentence) {
  if (!haveGit()) GTEST_SKIP() << "git is not installed";
  Checkout c;
  // The words of a user who can install: as root, or with a sudo that lets
  // the user and asks nothing (a stub; without it a user's first line says
  // that they cannot install them).
  executable(c.home + "bin/sudo",
             "#!/bin/sh\n"
             "while [ $# -gt 0 ]; do\n"
             "  case $1 in -n) shift ;; -l) echo \"User $(id -un) may run the following commands\"; exit 0 ;; -v) exit 0 ;; *) break ;; esac\n"
             "done\n"
             "exec \"$@\"\n");
  struct {
    const char* name;
    const char* missing;
    const char* env;
    const char* first;  // a part of the first line
  } cases[] = {
      {"one missing", "libfoo", "",
       "Setup installs the 1 Debian package the game needs that is missing here (of 18; apt-get adds"},
      {"two missing", "libfoo libbar", "",
       "Setup installs the 2 Debian packages the game needs that are missing here (of 18; apt-get adds"},
      {"none missing, no display", "", "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY ",
       " and says how to start it (there is no display here to start it on); the Debian packages it needs are "
       "installed."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    c.stubDeps(k.missing);
    int status = -1;
    const std::string out = c.setup("", &status, k.env);
    const std::string first = out.substr(0, out.find('\n'));
    EXPECT_TRUE(has(first, k.first)) << out;
    EXPECT_FALSE(has(first, ") (")) << "two brackets in a row: " << first;
    EXPECT_FALSE(has(first, " 1 Debian packages")) << first;
  }
}

TEST(SetupWords, AnImportTheGameWouldRefuseIsRefusedInItsWordsBeforeAnyBuild) {
  if (!haveGit()) GTEST_SKIP() << "git is not installed";
  Checkout c;
  c.stubDeps("");
  writeFile(c.home + "mine.sfc", "a ROM");
  mkdir((c.home + "roms").c_str(), 0755);
  ASSERT_EQ(mkfifo((c.home + "pipe.sfc").c_str(), 0644), 0);
  const std::string stops = "Setup stops here, before it builds anything";
  struct {
    const char* name;
    std::string args, told;
    int status;
  } cases[] = {
      {"no file after it", "--import",
       "command line: --import needs the file to import, as in --import PATH; nothing was done\n" + stops, 2},
      {"no file there", "--import missing.sfc", "can't open ROM: missing.sfc (No such file or directory)\n" + stops, 1},
      {"a folder", "--import roms", "can't open ROM: roms (a folder, not a file)\n" + stops, 1},
      {"a FIFO", "--import pipe.sfc", "can't open ROM: pipe.sfc (not a regular file)\n" + stops, 1},
      {"after the game's other options", "--rom x --import", "command line: --import needs the file", 2},
      {"a file it reads", "--import mine.sfc", "read mine.sfc\n", 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    int status = -1;
    const std::string out = c.setup(k.args, &status);
    EXPECT_EQ(status, k.status) << out;
    EXPECT_TRUE(has(out, k.told)) << out;
    EXPECT_EQ(has(out, "Building the game"), k.status == 0) << out;
  }
}

// The output of a command run in a process group of its own, read until
// it prints a line holding mark; then the group is sent sig (as a terminal
// sends Ctrl-C to all that runs in it), and the rest is read to the end.
// With sig 0, the command runs in a terminal of its own (script), and
// Ctrl-C is typed on it instead.
std::string signalledAt(const std::string& cmd, const std::string& mark, int sig, int* status) {
  int p[2], in[2];
  if (pipe(p) != 0) return "no pipe";
  if (pipe(in) != 0) return "no pipe";
  const std::string line = sig ? cmd : "script -qfec \"$0\" /dev/null";
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    dup2(in[0], 0);
    dup2(p[1], 1);
    dup2(p[1], 2);
    for (int fd : {p[0], p[1], in[0], in[1]}) close(fd);
    execl("/bin/sh", "sh", "-c", line.c_str(), cmd.c_str(), (char*)nullptr);
    _exit(127);
  }
  close(p[1]);
  close(in[0]);
  setpgid(pid, pid);
  std::string out;
  bool sent = false;
  char buf[4096];
  ssize_t n;
  while ((n = read(p[0], buf, sizeof buf)) > 0) {
    out.append(buf, (size_t)n);
    if (!sent && has(out, mark)) {
      sent = true;
      if (sig) kill(-pid, sig);
      else if (write(in[1], "\x03", 1) != 1) out += "(Ctrl-C could not be typed)";
    }
  }
  close(p[0]);
  close(in[1]);
  int st = 0;
  waitpid(pid, &st, 0);
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

TEST(SetupWords, ABuildStoppedWithCtrlCIsToldAsStoppedNotAsFailed) {
  if (!haveGit()) GTEST_SKIP() << "git is not installed";
  Checkout c;
  c.stubDeps("");
  const bool terminal = system("command -v script >/dev/null 2>&1") == 0;
  struct {
    const char* name;
    int sig;  // 0: Ctrl-C typed in a terminal
    const char* mark, *told;
  } cases[] = {
      {"Ctrl-C", SIGINT, "the build waits",
       "The build was stopped (Ctrl-C) before it was done, so nothing was installed. Run ./scripts/setup again to "
       "build on from where it stopped."},
      {"told to end", SIGTERM, "the build waits", "The build was stopped (it was told to end) before it was done"},
      {"Ctrl-C typed in a terminal", 0, "Generating waited.c",
       "\nThe build was stopped (Ctrl-C) before it was done, so nothing was installed."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.sig == 0 && !terminal) continue;  // no script(1) to give it a terminal
    ASSERT_EQ(system(("rm -rf '" + c.co + "build'").c_str()), 0);
    int status = -1;
    const std::string out = signalledAt("cd '" + c.home + "' && QVZ_WAIT_IN_BUILD=1 " + c.env() + "'" + c.co +
                                            "scripts/setup' 2>&1",
                                        k.mark, k.sig, &status);
    EXPECT_TRUE(has(out, k.mark)) << out;
    EXPECT_TRUE(has(out, k.told)) << out;
    EXPECT_FALSE(has(out, "The build failed")) << out;
    EXPECT_NE(status, 0) << out;
  }
  // The next setup builds on from there, and says so at its start.
  int status = -1;
  const std::string out = c.setup("", &status);
  EXPECT_EQ(status, 0) << out;
  const std::string first = out.substr(0, out.find('\n'));
  EXPECT_TRUE(has(first, "Setup builds the game (on from where an earlier build was stopped: the rest of a first build, which "
                         "takes about ")) << first;
  EXPECT_FALSE(has(first, "(a first build")) << first;
}

// sudo as a stub in BIN: with QVZ_SUDO_ASKS_NOTHING set it runs what it
// is given; otherwise it asks for a password it cannot read, and sudo -n -l
// says QVZ_SUDO_LIST_SAYS where that is set (sudo's words for a user it
// does not let), sudo -v QVZ_SUDO_V_SAYS (what it says in a terminal once
// the password is given). id as a stub too, for the groups: id -nG says
// QVZ_GROUPS where that is set.
void stubSudo(const std::string& bin) {
  executable(bin + "sudo",
             "#!/bin/sh\n"
             "if [ -n \"${QVZ_SUDO_ASKS_NOTHING-}\" ]; then [ \"$1\" != -n ] || shift; exec \"$@\"; fi\n"
             "case \"$1 ${2-}\" in\n"
             "  '-n -l') echo \"${QVZ_SUDO_LIST_SAYS:-sudo: a password is required}\" >&2; exit 1 ;;\n"
             "  '-v '*) echo \"${QVZ_SUDO_V_SAYS:-sudo: a terminal is required to read the password}\" >&2; exit 1 ;;\n"
             "esac\n"
             "[ \"$1\" = -n ] && { echo 'sudo: a password is required' >&2; exit 1; }\n"
             "echo 'sudo: a terminal is required to read the password' >&2; exit 1\n");
  int status = -1;
  std::string id = run("command -v id", &status);
  id.erase(id.find_last_not_of('\n') + 1);
  executable(bin + "id", "#!/bin/sh\n[ \"$*\" = -nG ] && [ -n \"${QVZ_GROUPS-}\" ] && { echo \"$QVZ_GROUPS\"; exit 0; }\nexec '" +
                             id + "' \"$@\"\n");
}

TEST(SetupWords, WithNoTerminalForSudoToAskOnDepsSaysTheWaysOnBeforeAnythingFails) {
  // A user who may use sudo, with no terminal (a launcher, su -c, ssh
  // without -t): sudo cannot ask for the password, and apt-get would fail
  // with nothing to go on. A user whom sudo asks nothing goes on. A user
  // whom sudo does not let (by its own words, or by the groups) is told
  // so, with the root way on; in a terminal, sudo asks first, and apt-get
  // runs only when sudo lets the user in.
  Checkout c;
  const std::string temp = c.top + "temp/", marks = c.top + "marks/";
  for (const std::string& d : {temp, marks}) {
    mkdir(d.c_str(), 0777);
    chmod(d.c_str(), 01777);
  }
  stubSudo(c.home + "bin/");
  // apt-get as a stub says nothing, and notes that it ran.
  executable(c.home + "bin/apt-get", "#!/bin/sh\ntouch '" + marks + "apt-ran'\nexit 0\n");
  const std::string user = geteuid() == 0 ? "setpriv --reuid=" + std::to_string(NobodyUser().uid) + " --regid=" +
                                                std::to_string(NobodyUser().gid) + " --clear-groups "
                                          : "";
  const bool terminal = system("command -v script >/dev/null 2>&1") == 0;
  const char* rootWay = "Either, as root, run\n  apt-get update && apt-get install qvz3-no-such-package\nor, as root, let @ use "
                        "sudo (then log in again as @):\n  adduser @ sudo\nThen run this command again.\n";
  struct {
    const char* name;
    std::string env;
    int status;
    std::string told;
    const char* packages = "qvz3-no-such-package";
    bool inTerminal = false;
  } cases[] = {
      {"sudo asks for a password, two packages", "QVZ_GROUPS='player sudo' ", 1,
       "These Debian packages are missing: qvz3-no-such-package qvz3-no-such-other\n", "qvz3-no-such-package qvz3-no-such-other"},
      {"sudo asks for a password", "QVZ_GROUPS='player sudo' ", 1,
       "This Debian package is missing: qvz3-no-such-package\nInstalling them needs root: sudo would let @ do that, but it has no terminal here to ask for @'s password "
       "on. Either, in a terminal, run\n  sudo -v\n(sudo asks for the password there) and then this command again "
       "in that terminal, or, as root, run\n  apt-get update && apt-get install qvz3-no-such-package\nThen run this "
       "command again.\n"},
      {"sudo asks nothing", "QVZ_SUDO_ASKS_NOTHING=1 ", 0,
       "Installing 1 Debian package with apt-get: qvz3-no-such-package\n"},
      {"sudo says it does not let the user", "QVZ_GROUPS='player sudo' QVZ_SUDO_LIST_SAYS='Sorry, user player may not run sudo on here.' ", 1,
       "This Debian package is missing: qvz3-no-such-package\nInstalling them needs root, and @ is not allowed to use sudo here "
       "(sudo says: Sorry, user player may not run sudo on here.). " + std::string(rootWay)},
      {"a user in none of sudo's groups", "QVZ_GROUPS='player audio' ", 1,
       "Installing them needs root, and @ is not allowed to use sudo here (sudo asks for a password first, and @ is in none of "
       "the groups it lets install packages: sudo, admin, wheel). " + std::string(rootWay)},
      {"in a terminal, sudo does not let the user in", "QVZ_GROUPS='player audio' QVZ_SUDO_V_SAYS='@ is not in the sudoers file.' ",
       1,
       "@ is not in the sudoers file.\r\nsudo did not let @ in (its words are above), so apt-get did not run and nothing was installed. "
       "Where sudo lets @, run this command again and give @'s password; otherwise, as root, run\r\n"
       "  apt-get update && apt-get install qvz3-no-such-package\r\n", "qvz3-no-such-package", true},
  };
  int status = -1;
  std::string me = run(user + "id -un", &status);
  me.erase(me.find_last_not_of('\n') + 1);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.inTerminal && !terminal) continue;  // no script(1) to give it a terminal
    std::string env = k.env, told = k.told;
    for (size_t at; (at = env.find('@')) != std::string::npos;) env.replace(at, 1, me);
    for (size_t at; (at = told.find('@')) != std::string::npos;) told.replace(at, 1, me);
    remove((marks + "apt-ran").c_str());
    const std::string deps = "env PATH='" + c.home + "bin':\"$PATH\" TMPDIR='" + temp + "' " + env + "'" + c.co + "scripts/deps' " +
                             k.packages;
    const std::string said =
        k.inTerminal ? run("cd / && " + user + "script -qfec " + shellQuoted(deps) + " /dev/null </dev/null", &status)
                     : run("cd / && setsid -w " + user + deps + " </dev/null", &status);
    EXPECT_EQ(status, k.status) << said;
    EXPECT_TRUE(has(said, told)) << said;
    EXPECT_FALSE(has(said, "apt-get failed")) << said;
    EXPECT_EQ(exists(marks + "apt-ran"), k.status == 0) << said;
    EXPECT_EQ(run("ls -A '" + temp + "'", &status), "") << "a log was left";
  }
}

TEST(SetupWords, AptsCountOfOnePackageOrOneUpgradeIsOne) {
  // apt-get as a stub, giving the answer to an install it is told to
  // refuse that QVZ_APT_SAYS holds; sudo as a stub that asks nothing.
  Checkout c;
  executable(c.home + "bin/sudo", "#!/bin/sh\n[ \"$1\" != -n ] || shift\nexec \"$@\"\n");
  executable(c.home + "bin/apt-get",
             "#!/bin/sh\n"
             "[ -z \"${QVZ_APT_FAILS-}\" ] || exit 100\n"
             "for a; do [ \"$a\" != --assume-no ] || { printf '%s\\n' \"$QVZ_APT_SAYS\" 'Need to get 1,234 kB of archives.' "
             "'After this operation, 5,678 kB of additional disk space will be used.'; exit 1; }; done\n"
             "exit 0\n");
  struct {
    const char* says;
    const char* told;
  } cases[] = {
      {"0 upgraded, 1 newly installed, 0 to remove and 0 not upgraded.",
       "With the packages they need, apt-get installs 1 package: 1,234 kB to fetch, 5,678 kB of room once installed.\n"},
      {"1 upgraded, 2 newly installed, 0 to remove and 0 not upgraded.",
       "With the packages they need, apt-get installs 2 packages and upgrades 1 installed one: 1,234 kB to fetch"},
      {"13 upgraded, 311 newly installed, 0 to remove and 0 not upgraded.",
       "With the packages they need, apt-get installs 311 packages and upgrades 13 installed ones: 1,234 kB to fetch"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.says);
    int status = -1;
    const std::string out = run("cd / && env PATH='" + c.home + "bin':\"$PATH\" QVZ_APT_SAYS='" + k.says + "' '" + c.co +
                                    "scripts/deps' qvz3-no-such-package </dev/null",
                                &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(has(out, k.told)) << out;
  }
  // An apt-get that fails without a line of output: no empty tail of a
  // log is shown as its words, and no empty log is kept.
  const std::string temp = c.top + "temp/";
  mkdir(temp.c_str(), 0777);
  chmod(temp.c_str(), 01777);
  int status = -1;
  const std::string out = run("cd / && env PATH='" + c.home + "bin':\"$PATH\" TMPDIR='" + temp + "' QVZ_APT_FAILS=1 '" + c.co +
                                  "scripts/deps' qvz3-no-such-package </dev/null",
                              &status);
  EXPECT_EQ(status, 100) << out;
  EXPECT_TRUE(has(out, "apt-get failed (status 100) without a line of output (its errors, if any, are above).\n")) << out;
  EXPECT_FALSE(has(out, "the last lines of its output")) << out;
  EXPECT_EQ(run("ls -A '" + temp + "'", &status), "") << "an empty log was kept";
}

TEST(SetupWords, ItsFirstLineSaysSoWhereSudoHasNoTerminalToAskOn) {
  // The same user and sudo as above, setup run with no terminal: its first
  // line says what it can and cannot do before anything else, for a user
  // whom sudo would let and for one whom it does not.
  if (!haveGit()) GTEST_SKIP() << "git is not installed";
  Checkout c;
  c.stubDeps("libfoo");
  stubSudo(c.home + "bin/");
  std::string user;
  if (geteuid() == 0) {
    const std::string ids = std::to_string(NobodyUser().uid) + ":" + std::to_string(NobodyUser().gid);
    ASSERT_EQ(system(("chown -R " + ids + " '" + c.top + "'").c_str()), 0);
    user = "setpriv --reuid=" + std::to_string(NobodyUser().uid) + " --regid=" + std::to_string(NobodyUser().gid) +
           " --clear-groups ";
  }
  int status = -1;
  std::string me = run(user + "id -un", &status);
  me.erase(me.find_last_not_of('\n') + 1);
  struct {
    const char* name;
    const char* env;
    std::string first;
  } cases[] = {
      {"sudo would let the user", "QVZ_GROUPS='player sudo' ",
       "Setup needs 1 Debian package that is missing here (of 18), and sudo, which would let " + me +
           " install them, has no terminal here to ask for " + me + "'s password on: it says the ways on, and "
           "stops there, building and installing nothing. Then run ./scripts/setup again."},
      {"sudo does not let the user", "QVZ_GROUPS='player audio' ",
       "Setup needs 1 Debian package that is missing here (of 18), and " + me + " is not allowed to use sudo here (sudo asks "
           "for a password first, and " + me + " is in none of the groups it lets install packages: sudo, admin, wheel): it says "
           "what to run as root, and stops there, building and installing nothing. Then run ./scripts/setup again."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string out = run("cd '" + c.home + "' && setsid -w " + user + "env " + k.env + c.env() + "'" + c.co +
                                    "scripts/setup' </dev/null",
                                &status);
    EXPECT_EQ(out.substr(0, out.find('\n')), k.first) << out;
  }
}

TEST(SetupWords, WithATmpThatTakesNoFileSetupInstallsAndSaysWhereItsTemporaryFilesGo) {
  // /tmp read-only, in a mount namespace of the test's own: bound onto
  // itself read-only, the test's own folder (the checkout and the home, in
  // the build's folder, which may itself lie below /tmp) bound again on top
  // of it writable.
  if (!haveGit()) GTEST_SKIP() << "git is not installed";
  if (geteuid() != 0) GTEST_SKIP() << "only root mounts a disk over /tmp";
  int status = -1;
  run("unshare -m sh -c 'mount -t tmpfs -o ro,size=64k qvz3ro /tmp && ! touch /tmp/x'", &status);
  if (status != 0) GTEST_SKIP() << "no mount namespace here";
  Checkout c(QVZ_BINARY_DIR "/tests/app/");
  c.stubDeps("");
  const std::string prefix = c.home + "new/games";
  const std::string out =
      run("cd '" + c.home + "' && unshare -m sh -c 'mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp && "
          "mount --bind \"$1\" \"$1\" && mount -o remount,bind,rw \"$1\" && shift && cd \"$PWD\" && exec \"$0\" \"$@\"' env '" + c.top + "' -u TMPDIR " +
              c.env() + "'" + c.co + "scripts/setup' --prefix '" + prefix + "'",
          &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_TRUE(has(out, "/tmp is not writable here: setup and the build keep their temporary files in " + c.co +
                           "build/tmp.\n"))
      << out;
  EXPECT_FALSE(has(out, "tac:")) << out;
  EXPECT_FALSE(has(out, "could not make the folder")) << out;
  EXPECT_EQ(access((prefix + "/qvz3").c_str(), X_OK), 0) << out;
}

}  // namespace
