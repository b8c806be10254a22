#include "effect/QuorvaTrelix.h"

namespace qt {

// Installed by the constructor as the editor-initialisation function. No web view exists in this
// build yet, so there is no page to load.
void QuorvaTrelix::LoadEditorPage() {}

}  // namespace qt
