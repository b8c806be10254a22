/*
 * Finds processes by walking /proc. ChildrenOf reads each numeric entry's stat file for its parent
 * id, ChildNamed filters those children by command name, and IsGone probes an id with signal 0.
 */
#include "tests/support/ProcessTree.h"

#include <dirent.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qt {
namespace {

// The command name and the parent's id from /proc/<id>/stat; the name may hold spaces and
// parentheses, so the fields after it are found from its last ')'.
bool ReadStat(pid_t process, std::string& name, pid_t& parent) {
  std::ifstream file("/proc/" + std::to_string(process) + "/stat");
  std::stringstream text;
  text << file.rdbuf();
  const std::string stat = text.str();
  const std::size_t open = stat.find('(');
  const std::size_t close = stat.rfind(')');
  // A stat file that could not be read, for instance because the process exited meanwhile, is
  // empty and fails here.
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  name = stat.substr(open + 1, close - open - 1);
  // The state character and then the parent id follow the last ')': for "12 (a) b) S 1" the name
  // is "a) b", the state S and the parent 1.
  std::istringstream rest(stat.substr(close + 1));
  char state = 0;
  return static_cast<bool>(rest >> state >> parent);
}

}  // namespace

std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (const dirent* entry = readdir(proc)) {
    // Non-numeric entries such as "self" give 0 from atoi and are skipped.
    const pid_t process = static_cast<pid_t>(std::atoi(entry->d_name));
    std::string name;
    pid_t itsParent = 0;
    if (process > 0 && ReadStat(process, name, itsParent) && itsParent == parent) children.push_back(process);
  }
  closedir(proc);
  return children;
}

pid_t ChildNamed(pid_t parent, const std::string& name) {
  for (const pid_t child : ChildrenOf(parent)) {
    std::string childName;
    pid_t itsParent = 0;
    // "First" means first in readdir's order.
    if (ReadStat(child, childName, itsParent) && childName == name) return child;
  }
  return -1;
}

// Signal 0 only checks the id; an EPERM failure means the process exists, so it does not count as
// gone.
bool IsGone(pid_t process) { return kill(process, 0) != 0 && errno == ESRCH; }

}  // namespace qt
