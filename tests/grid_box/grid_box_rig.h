#pragma once
// Every page listing of the project on the shared page rig (tests/support). A
// test pokes the immediates and table words its case needs, as the cartridge
// would hold them, and runs one routine either in the interpreter or through
// the generated page functions; both must end in the same machine state.

#include <functional>

#include "page_rig.h"

namespace gridbox {

// Calls return into an STP at $FF00 of the called routine's bank (banks $BB,
// $BC and $BE).

extern const pagerig::Spec kSpec;

struct Rig : pagerig::Rig {
  explicit Rig(bool recompiled) : pagerig::Rig(recompiled, kSpec) {}
};

// Builds the same image twice (image runs before boot), then runs the
// scenario once in the interpreter and once through the page functions, and
// check on each; both must end in the same machine state, and the page
// functions must have run natively.
inline void bothPaths(const std::function<void(Rig&)>& image, const std::function<void(Rig&)>& scenario,
                      const std::function<void(Rig&)>& check) {
  pagerig::bothPaths<Rig>(image, scenario, check);
}

}  // namespace gridbox
