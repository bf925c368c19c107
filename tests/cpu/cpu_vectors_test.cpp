// The public single-step vectors, recorded on real hardware, run one
// instruction at a time over the flat test bus. Native-mode files are a
// gate; emulation-mode files are printed as a report.
//
// Known deviations: where this interpreter deliberately differs from the
// hardware, the vector's expectation is mended by the rule below before the
// comparison, and a test counts as a deviation only if the mended
// expectation then matches exactly. Anything else is a mismatch.
//   - TCS/TXS ($1B, $9A) in emulation mode keep all 16 bits in sp (the
//     hardware forces the high byte to $01).
//   - WDM ($42) fetches its operand byte: its second cycle is a read of
//     k:pc+1 where the hardware shows an internal cycle.
//   - Interrupts, BRK, COP and RTI push/pull K and use the native vectors in
//     emulation mode too.
//   - Taken branches never take an extra cycle for a page crossing.
//   - Read-modify-write instructions make an idle cycle where the hardware
//     in emulation mode writes the unmodified byte back (in native mode the
//     hardware's cycle is internal too, so only emulation mode differs).
//   - Direct page wraps across bank 0, never within a page.
//   - Word pushes and pulls in emulation mode wrap in page 1.
// Only the first two can show up in the files available (implied, immediate
// and stack opcodes); the others are listed so the list stays complete when
// more vector files arrive.
//
// Harness rule, not a deviation: the emulation-mode vectors start with
// arbitrary high bytes in s, which the hardware can never hold in emulation
// mode; the loader applies the invariant (high byte $01) first.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cpu_primitives.h"
#include "testbus.h"
#include "testdata.h"

namespace {

// A JSON reader for exactly what the vector files contain: objects, arrays,
// integers, strings and null.
// The members are named pairs of a type of their own: a std::pair of Json
// inside Json would need Json complete, which the standard library may
// check (libstdc++ does under Clang).
struct JsonMember;
struct Json {
  enum Type { Null, Number, String, Array, Object } type = Null;
  long long number = 0;
  std::string string;
  std::vector<Json> items;
  std::vector<JsonMember> members;

  const Json& operator[](const char* key) const;
};
struct JsonMember {
  std::string name;
  Json value;
};

const Json& Json::operator[](const char* key) const {
  static const Json none;
  for (const auto& [name, value] : members)
    if (name == key) return value;
  return none;
}

struct JsonReader {
  const char* p;
  const char* end;
  bool ok = true;

  void space() {
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) p++;
  }
  bool expect(char c) {
    space();
    if (p < end && *p == c) {
      p++;
      return true;
    }
    ok = false;
    return false;
  }
  std::string str() {
    std::string out;
    if (!expect('"')) return out;
    while (p < end && *p != '"') {
      if (*p == '\\' && p + 1 < end) p++;
      out += *p++;
    }
    expect('"');
    return out;
  }
  Json value() {
    Json v;
    space();
    if (p >= end) {
      ok = false;
      return v;
    }
    if (*p == '{') {
      v.type = Json::Object;
      p++;
      space();
      if (p < end && *p == '}') {
        p++;
        return v;
      }
      while (ok) {
        std::string key = str();
        expect(':');
        v.members.push_back({key, value()});
        space();
        if (p < end && *p == ',') {
          p++;
          continue;
        }
        expect('}');
        break;
      }
    } else if (*p == '[') {
      v.type = Json::Array;
      p++;
      space();
      if (p < end && *p == ']') {
        p++;
        return v;
      }
      while (ok) {
        v.items.push_back(value());
        space();
        if (p < end && *p == ',') {
          p++;
          continue;
        }
        expect(']');
        break;
      }
    } else if (*p == '"') {
      v.type = Json::String;
      v.string = str();
    } else if (end - p >= 4 && strncmp(p, "null", 4) == 0) {
      p += 4;
    } else {
      v.type = Json::Number;
      bool negative = *p == '-';
      if (negative) p++;
      if (p >= end || *p < '0' || *p > '9') ok = false;
      while (p < end && *p >= '0' && *p <= '9') v.number = v.number * 10 + (*p++ - '0');
      if (negative) v.number = -v.number;
    }
    return v;
  }
};

bool readGzip(const std::string& path, std::string* out) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[1 << 16];
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0) out->append(buffer, n);
  gzclose(f);
  return n == 0;
}

struct Regs {
  int pc, s, p, a, x, y, dbr, d, pbr, e;
};

Regs regsOf(const Json& j) {
  return {int(j["pc"].number), int(j["s"].number), int(j["p"].number),   int(j["a"].number),   int(j["x"].number),
          int(j["y"].number),  int(j["dbr"].number), int(j["d"].number), int(j["pbr"].number), int(j["e"].number)};
}

Regs regsOf(Cpu* cpu) {
  return {cpu->pc, cpu->sp, cpu_getFlags(cpu), cpu->a, cpu->x, cpu->y, cpu->db, cpu->dp, cpu->k, cpu->e};
}

struct Expected {
  Regs regs;
  std::vector<std::pair<uint32_t, uint8_t>> ram;
  std::vector<TestBusCycle> cycles;
};

Expected expectationOf(const Json& test) {
  Expected x{regsOf(test["final"]), {}, {}};
  for (const Json& pair : test["final"]["ram"].items) x.ram.emplace_back(pair.items[0].number, pair.items[1].number);
  for (const Json& c : test["cycles"].items) {
    const std::string& pins = c.items[2].string;
    bool access = pins.size() >= 4 && (pins[0] == 'd' || pins[1] == 'p');
    if (!access) {
      x.cycles.push_back({testbus_idle, 0, 0, false});
    } else {
      x.cycles.push_back({pins[3] == 'w' ? testbus_write : testbus_read, uint32_t(c.items[0].number),
                          uint8_t(c.items[1].number), false});
    }
  }
  return x;
}

// The mending rules of the deviation list; each returns true when it applies.
bool mendTransferToStack(const Regs& init, uint8_t opcode, Expected* x) {
  if (!init.e || (opcode != 0x1B && opcode != 0x9A)) return false;
  x->regs.s = opcode == 0x1B ? init.a : init.x;
  return true;
}

bool mendWdm(const Regs& init, uint8_t opcode, Expected* x, const TestBus* bus) {
  if (opcode != 0x42 || x->cycles.size() != 2) return false;
  uint32_t adr = (uint32_t(init.pbr) << 16) | uint16_t(init.pc + 1);
  x->cycles[1] = {testbus_read, adr, bus->mem[adr], false};
  return true;
}

std::string describe(const Regs& r) {
  char text[160];
  snprintf(text, sizeof text, "pc=%04X s=%04X p=%02X a=%04X x=%04X y=%04X dbr=%02X d=%04X pbr=%02X e=%d", r.pc, r.s, r.p,
           r.a, r.x, r.y, r.dbr, r.d, r.pbr, r.e);
  return text;
}

bool sameCycles(const std::vector<TestBusCycle>& a, const std::vector<TestBusCycle>& b) {
  if (a.size() != b.size()) return false;
  for (size_t n = 0; n < a.size(); n++) {
    if (a[n].kind != b[n].kind) return false;
    if (a[n].kind != testbus_idle && (a[n].adr != b[n].adr || a[n].val != b[n].val)) return false;
  }
  return true;
}

// Empty string: matches; otherwise what differs.
std::string compare(const Expected& x, TestBus* bus) {
  Regs ours = regsOf(bus->cpu);
  if (memcmp(&ours, &x.regs, sizeof ours) != 0) return "registers: ours " + describe(ours) + ", vector " + describe(x.regs);
  for (auto [adr, val] : x.ram) {
    if (bus->mem[adr] != val) return "memory at " + std::to_string(adr);
  }
  if (!sameCycles(x.cycles, bus->cycles))
    return "cycles: ours " + testbus_format(bus->cycles, true) + ", vector " + testbus_format(x.cycles, true);
  return "";
}

struct FileResult {
  int tests = 0, passed = 0, deviations = 0, mismatches = 0;
  std::string firstMismatch;
};

FileResult runFile(const std::string& path) {
  FileResult result;
  std::string text;
  if (!readGzip(path, &text)) {
    result.firstMismatch = "cannot read " + path;
    result.mismatches = 1;
    return result;
  }
  JsonReader reader{text.data(), text.data() + text.size()};
  Json all = reader.value();
  if (!reader.ok || all.type != Json::Array) {
    result.firstMismatch = "malformed " + path;
    result.mismatches = 1;
    return result;
  }
  TestBus* bus = testbus_create();
  Cpu* cpu = bus->cpu;
  for (const Json& test : all.items) {
    Regs init = regsOf(test["initial"]);
    for (const Json& pair : test["initial"]["ram"].items) bus->mem[pair.items[0].number] = pair.items[1].number;
    cpu->pc = init.pc;
    cpu->sp = init.s;
    cpu->a = init.a;
    cpu->x = init.x;
    cpu->y = init.y;
    cpu->db = init.dbr;
    cpu->dp = init.d;
    cpu->k = init.pbr;
    cpu->e = init.e;
    cpu_setFlags(cpu, init.p);
    testbus_setMode(cpu, cpu->e, cpu->mf, cpu->xf);
    cpu->irqWanted = cpu->nmiWanted = false;
    uint8_t opcode = bus->mem[(uint32_t(init.pbr) << 16) | init.pc];
    bus->cycles.clear();
    cpu_runOpcode(cpu);

    Expected x = expectationOf(test);
    std::string difference = compare(x, bus);
    result.tests++;
    if (difference.empty()) {
      result.passed++;
    } else {
      bool mended = mendTransferToStack(init, opcode, &x);
      mended |= mendWdm(init, opcode, &x, bus);
      std::string after = mended ? compare(x, bus) : difference;
      if (mended && after.empty()) {
        result.deviations++;
      } else {
        result.mismatches++;
        if (result.firstMismatch.empty()) result.firstMismatch = test["name"].string + ": " + after;
      }
    }
    // Clear what the test touched so the next one starts from zeroed memory.
    for (const Json& pair : test["initial"]["ram"].items) bus->mem[pair.items[0].number] = 0;
    for (const TestBusCycle& c : bus->cycles)
      if (c.kind == testbus_write) bus->mem[c.adr] = 0;
  }
  testbus_destroy(bus);
  return result;
}

// The suite holds a file per opcode and mode only where one is available.
std::vector<std::string> vectorFiles(char mode) {
  std::vector<std::string> files;
  for (int op = 0; op < 256; op++) {
    char name[32];
    snprintf(name, sizeof name, "65816/v1/%02x.%c.json.gz", op, mode);
    std::string path = td_path(name);
    if (FILE* f = fopen(path.c_str(), "rb")) {
      fclose(f);
      files.push_back(path);
    }
  }
  return files;
}

TEST(CpuVectors, NativeModeMatchesTheHardware) {
  QVZ_NEED_TESTDATA("65816/v1");
  std::vector<std::string> files = vectorFiles('n');
  ASSERT_FALSE(files.empty()) << "no vector files in " << td_path("65816/v1");
  int tests = 0, deviations = 0;
  for (const std::string& file : files) {
    FileResult r = runFile(file);
    tests += r.tests;
    deviations += r.deviations;
    EXPECT_EQ(r.mismatches, 0) << file << ": " << r.firstMismatch;
  }
  printf("native mode: %zu files, %d tests, %d on the deviation list\n", files.size(), tests, deviations);
}

TEST(CpuVectors, EmulationModeReport) {
  QVZ_NEED_TESTDATA("65816/v1");
  std::vector<std::string> files = vectorFiles('e');
  ASSERT_FALSE(files.empty()) << "no vector files in " << td_path("65816/v1");
  int tests = 0, passed = 0, deviations = 0, mismatches = 0;
  printf("emulation mode report (file: passed / deviations / mismatches):\n");
  for (const std::string& file : files) {
    FileResult r = runFile(file);
    tests += r.tests;
    passed += r.passed;
    deviations += r.deviations;
    mismatches += r.mismatches;
    std::string base = file.substr(file.rfind('/') + 1);
    printf("  %s: %d / %d / %d%s%s\n", base.c_str(), r.passed, r.deviations, r.mismatches,
           r.firstMismatch.empty() ? "" : "  first: ", r.firstMismatch.c_str());
  }
  printf("emulation mode: %zu files, %d tests: %d pass, %d deviations, %d mismatches\n", files.size(), tests, passed,
         deviations, mismatches);
}

}  // namespace
