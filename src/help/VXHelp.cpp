#include "help/VXHelp.h"

namespace quillbox {

VXHelp::VXHelp() = default;
VXHelp::~VXHelp() = default;

void VXHelp::terminate() { }

} // namespace quillbox
