#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qiv {

// The path below the base folder where an archive member named name is put:
// a leading drive letter with its colon and leading slashes or backslashes are
// dropped, a name holding "\..\", "\../", "/../" or "/..\" keeps only what
// follows the last of them, and any "." or ".." left over is dropped too, so
// nothing lands outside the base folder. Backslashes separate folders like
// slashes. Empty when nothing is left of the name.
std::string SafeMemberPath(std::string_view name);

// Unpacks a ZIP archive held in memory below base_folder, in archive order.
// want(name) decides for each member, by its name as stored, whether it is
// extracted. Sub-folders are created; an existing file is replaced only once
// its member has been read whole and its checksum matched, so a damaged member
// never destroys a good file. Files get the member's modification time from
// its "UT" extra field, else its DOS time read as local time. Errors are not
// reported: a bad member is skipped and the next one tried. Returns the number
// of files written, or -1 when the archive cannot be opened.
int ExtractArchive(std::string_view archive, const std::string& base_folder,
                   const std::function<bool(std::string_view name)>& want);

}  // namespace qiv
