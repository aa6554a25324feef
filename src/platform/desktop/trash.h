#pragma once

#include <string>

namespace qiv {

// Moves a file or a whole folder into the desktop's Trash. True on success.
bool MoveToTrash(const std::string& path);

// Tells desktops watching the folder that something in it went away.
void NotifyRemoved(const std::string& path);

}  // namespace qiv
