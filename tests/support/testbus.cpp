/*
 * Backs the CPU's read, write and idle callbacks with one flat memory, counting each cycle and, on
 * request, recording it. The callbacks get the TestBus back as their opaque pointer, so CPU and
 * bus are created and freed together. Clearing between runs relies on the record: writes made
 * while recording is off stay in memory.
 */
#include "testbus.h"

#include <cstdio>

static uint8_t testbus_readCb(void* mem, uint32_t adr) {
  TestBus* bus = static_cast<TestBus*>(mem);
  adr &= 0xFFFFFF;
  uint8_t val = bus->mem[adr];
  bus->cycleCount++;
  if (bus->record) bus->cycles.push_back({testbus_read, adr, val, false});
  // The hook gets its own cycle value, not a reference into the record, and runs after val was
  // sampled, so memory it changes shows only in later reads.
  if (bus->onCycle) bus->onCycle(*bus, {testbus_read, adr, val, false});
  return val;
}

static void testbus_writeCb(void* mem, uint32_t adr, uint8_t val) {
  TestBus* bus = static_cast<TestBus*>(mem);
  adr &= 0xFFFFFF;
  bus->mem[adr] = val;
  bus->cycleCount++;
  if (bus->record) bus->cycles.push_back({testbus_write, adr, val, false});
  if (bus->onCycle) bus->onCycle(*bus, {testbus_write, adr, val, false});
}

static void testbus_idleCb(void* mem, bool waiting) {
  TestBus* bus = static_cast<TestBus*>(mem);
  bus->cycleCount++;
  if (bus->record) bus->cycles.push_back({testbus_idle, 0, 0, waiting});
  if (bus->onCycle) bus->onCycle(*bus, {testbus_idle, 0, 0, waiting});
}

TestBus* testbus_create() {
  TestBus* bus = new TestBus();
  bus->mem.assign(TestBus::size, 0);
  bus->cpu = cpu_init(bus, testbus_readCb, testbus_writeCb, testbus_idleCb);
  return bus;
}

void testbus_destroy(TestBus* bus) {
  if (!bus) return;
  cpu_free(bus->cpu);
  delete bus;
}

void testbus_clearWritten(TestBus* bus) {
  for (const TestBusCycle& c : bus->cycles)
    if (c.kind == testbus_write) bus->mem[c.adr] = 0;
  bus->cycles.clear();
}

void testbus_load(TestBus* bus, uint32_t adr, const std::vector<uint8_t>& bytes) {
  // Wraps at the top: two bytes loaded at $FFFFFF land at $FFFFFF and $000000.
  for (size_t n = 0; n < bytes.size(); n++) bus->mem[(adr + n) & 0xFFFFFF] = bytes[n];
}

void testbus_setMode(Cpu* cpu, bool e, bool mf, bool xf) {
  cpu->resetWanted = cpu->waiting = cpu->stopped = cpu->intWanted = false;
  cpu->e = e;
  // Emulation mode forces both widths to 8 bits, so e alone also cuts X and Y below.
  cpu->mf = mf || e;
  cpu->xf = xf || e;
  if (cpu->xf) {
    cpu->x &= 0xFF;
    cpu->y &= 0xFF;
  }
  // Emulation keeps the stack in page 1: $1FF0 becomes $01F0.
  if (e) cpu->sp = 0x100 | (cpu->sp & 0xFF);
}

std::string testbus_format(const std::vector<TestBusCycle>& cycles, bool values) {
  std::string out;
  char token[32];
  for (const TestBusCycle& c : cycles) {
    if (!out.empty()) out += ' ';
    if (c.kind == testbus_idle) {
      out += c.waiting ? "iw" : "i";
      continue;
    }
    if (values) {
      snprintf(token, sizeof token, "%c%06X=%02X", c.kind == testbus_read ? 'r' : 'w', c.adr, c.val);
    } else {
      snprintf(token, sizeof token, "%c%06X", c.kind == testbus_read ? 'r' : 'w', c.adr);
    }
    out += token;
  }
  return out;
}
