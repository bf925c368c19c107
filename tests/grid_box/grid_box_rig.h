#pragma once
// Every page listing of the project on the shared page rig (tests/support). A
// test pokes the immediates and table words its case needs, as the cartridge
// would hold them, and runs one routine either in the interpreter or through
// the generated page functions; both must end in the same machine state.

#include "page_rig.h"

namespace gridbox {

// Calls return into an STP at $FF00 of the called routine's bank (banks $BB,
// $BC and $BE).

struct Rig : pagerig::Rig { explicit Rig(bool recompiled); };

// Builds the same image twice (image runs before boot), then runs the
// scenario once in the interpreter and once through the page functions, and
// check on each; both must end in the same machine state, and the page
// functions must have run natively.
inline constexpr pagerig::BothPaths<Rig> bothPaths{};

}  // namespace gridbox
