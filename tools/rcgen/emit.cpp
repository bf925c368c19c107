#include "emit.h"

namespace rcgen {

bool emitAll(const std::vector<Page>&, const std::string&, const EmitOptions&, std::string& err) {
  err = "generation is not built yet";
  return false;
}

}  // namespace rcgen
