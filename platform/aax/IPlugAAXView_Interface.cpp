#include "platform/aax/IPlugAAXView_Interface.h"

namespace qt::aax {

// Highlighting controls is left to the page: nothing is shown for it.
void IPlugAAXView_Interface::SetControlHighlight(int, bool, std::int32_t) {}

}  // namespace qt::aax
