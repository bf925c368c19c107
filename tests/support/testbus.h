#pragma once
// A flat 16 MiB memory behind the Cpu's three callbacks that records every
// bus cycle, so tests can pin bus sequences without a machine.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cpu.h"

enum TestBusKind : uint8_t { testbus_read, testbus_write, testbus_idle };

struct TestBusCycle {
  TestBusKind kind;
  uint32_t adr;  // 0 for idle cycles
  uint8_t val;   // byte read or written; 0 for idle cycles
  bool waiting;  // the idle argument of a stopped or waiting CPU
};

struct TestBus {
  static constexpr uint32_t size = 1 << 24;
  std::vector<uint8_t> mem;
  std::vector<TestBusCycle> cycles;
  bool record = true;
  uint64_t cycleCount = 0;  // every cycle, recorded or not
  // Called after each cycle has been recorded (and after a write has landed);
  // lets a test raise an interrupt at an exact cycle.
  std::function<void(TestBus&, const TestBusCycle&)> onCycle;
  Cpu* cpu = nullptr;
};

// A bus with zeroed memory and a CPU attached to it (not reset: a test sets
// the registers itself or calls cpu_reset).
TestBus* testbus_create();
void testbus_destroy(TestBus* bus);

// Zeroes every address the recorded cycles wrote and clears the record, so
// one bus can serve many runs from zeroed memory without reallocating it.
void testbus_clearWritten(TestBus* bus);

void testbus_load(TestBus* bus, uint32_t adr, const std::vector<uint8_t>& bytes);

// Puts the CPU at a running instruction boundary with the given mode:
// no reset pending, not waiting or stopped, no interrupt due.
void testbus_setMode(Cpu* cpu, bool e, bool mf, bool xf);

// One token per cycle, space separated: "r7E1234" (read), "w001FF3" (write),
// "i" (idle), "iw" (idle while waiting). With values: "r7E1234=5A".
std::string testbus_format(const std::vector<TestBusCycle>& cycles, bool values = false);
