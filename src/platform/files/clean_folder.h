#pragma once

#include <string>

namespace qiv {

// Empties a cache folder, best effort: every file and sub-folder in it goes,
// depth first, except entries named "desktop.ini" in any letter case.
// Sub-folders we may not list, enter or change are given that permission
// first (a file's own permission does not decide its removal); a folder that
// still holds something stays; a symbolic link is deleted, never entered, and
// so is a mount point (another file system, or a bind mount): only the
// folder's own mount is cleaned. Any depth is fine: a few descriptors are open
// at a time. The folder itself is kept. Progress and failures go to the debug
// log. False when the folder cannot be opened (missing, not a folder, or a
// link) or something besides the "desktop.ini" entries stayed.
bool CleanFolder(const std::string& folder);

// CleanFolder, then the folder itself when nothing is left in it.
void RemoveFolder(const std::string& folder);

}  // namespace qiv
