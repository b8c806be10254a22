#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qt {

// The processes whose parent is `parent`, from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent);

// The first child of `parent` whose command name is `name`; -1 when there is none.
pid_t ChildNamed(pid_t parent, const std::string& name);

// Whether no process, not even a zombie, has this id.
bool IsGone(pid_t process);

}  // namespace qt
