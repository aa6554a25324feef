#pragma once

#include <optional>
#include <string>

namespace qiv {

// Makes the bundle compiled into the executable reachable; call once at start-up.
void RegisterResources();

// The bytes of a resource of the bundle, by its path ("/qiv/..."), or nothing.
std::optional<std::string> LoadResource(const std::string& path);

}  // namespace qiv
