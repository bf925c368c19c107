#include "cpu.h"

#include <cstdlib>

CpuExecHook cpu_execHook = nullptr;

Cpu* cpu_init(void* mem, CpuReadHandler read, CpuWriteHandler write, CpuIdleHandler idle) {
  Cpu* cpu = static_cast<Cpu*>(calloc(1, sizeof(Cpu)));
  if (!cpu) return nullptr;
  cpu->mem = mem;
  cpu->read = read;
  cpu->write = write;
  cpu->idle = idle;
  return cpu;
}

void cpu_free(Cpu* cpu) { free(cpu); }

void cpu_reset(Cpu* cpu, bool hard) {
  if (hard) {
    cpu->a = cpu->x = cpu->y = cpu->sp = cpu->pc = cpu->dp = 0;
    cpu->k = cpu->db = 0;
    cpu->c = cpu->z = cpu->v = cpu->n = cpu->i = cpu->d = cpu->xf = cpu->mf = false;
    cpu->e = false;
    cpu->irqWanted = false;
  }
  cpu->resetWanted = true;
  cpu->waiting = cpu->stopped = cpu->nmiWanted = cpu->intWanted = false;
}

void cpu_runOpcode(Cpu* cpu) { (void)cpu; }
void cpu_doOpcode(Cpu* cpu, uint8_t opcode) { (void)cpu; (void)opcode; }
void cpu_nmi(Cpu* cpu) { cpu->nmiWanted = true; }
void cpu_setIrq(Cpu* cpu, bool state) { cpu->irqWanted = state; }

void cpu_handleState(Cpu* cpu, StateHandler* sh) {
  sh_handleBools(sh, &cpu->c, &cpu->z, &cpu->v, &cpu->n, &cpu->i, &cpu->d, &cpu->xf, &cpu->mf, &cpu->e,
                 &cpu->waiting, &cpu->stopped, &cpu->irqWanted, &cpu->nmiWanted, &cpu->intWanted,
                 &cpu->resetWanted, nullptr);
  sh_handleBytes(sh, &cpu->k, &cpu->db, nullptr);
  sh_handleWords(sh, &cpu->a, &cpu->x, &cpu->y, &cpu->sp, &cpu->pc, &cpu->dp, nullptr);
}
