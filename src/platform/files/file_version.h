#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qiv {

// An executable's version block lives in an ELF section of this name. The block
// is UTF-8 text, one "path=value" line per entry, with the paths of the classic
// version resource: "VarFileInfo/Translation" lists language and code page
// pairs as "0804 03a8", and "StringFileInfo/080403a8/FileVersion" and its
// siblings hold the texts of one translation.
inline constexpr std::string_view kVersionSectionName = ".qiv_version";

// The version block of the file at path: nothing when the file cannot be read,
// an empty text when it is not an ELF file or carries no such section.
std::optional<std::string> ReadVersionBlock(const std::string& path);

// The value at a path of the block, or nothing.
std::optional<std::string> QueryVersionValue(std::string_view block, std::string_view path);

// The file versions of all translations of a block, concatenated.
std::string FileVersionOfBlock(std::string_view block);

// "" for a missing file, "None VerSion Supprot" for one without a version
// block, else the file versions of all translations, concatenated.
std::string GetFileVersionText(const std::string& path);

}  // namespace qiv
