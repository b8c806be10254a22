#pragma once

namespace qt {

// GDK ends the process on every X error that none of its traps covers. The host's windows, and
// with them the editor's own, can be destroyed under the editor at any moment; the errors that
// follow (about windows, drawables, pictures) can arrive while GDK holds a trap for some later
// request, which does not cover them. One trap that stays open for the process's life covers every
// error that no inner trap claims, so no X error ends the editor. Call after GTK is initialised.
void IgnoreUntrappedXErrors();

}  // namespace qt
