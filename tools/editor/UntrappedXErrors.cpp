#include "tools/editor/UntrappedXErrors.h"

#include <gdk/gdkx.h>

namespace qt {

// GDK gives an error to the innermost trap open when its request was made, so the traps that GDK
// and the editor open for their own requests still learn their errors.
void IgnoreUntrappedXErrors() { gdk_x11_display_error_trap_push(gdk_display_get_default()); }

}  // namespace qt
