// The executable's version block, read back by GetFileVersionText from any
// copy of the file.
#include <string_view>

#include "app/version_block.h"
#include "platform/files/file_version.h"

namespace {

[[gnu::section(".qiv_version"), gnu::used]] constexpr char kVersionBlock[] =
    "FileVersion=1.0.1.0\n"
    "ProductVersion=1.0.1.0\n"
    "VarFileInfo/Translation=0804 03a8\n"
    "StringFileInfo/080403a8/FileVersion=1.0.1.0\n"
    "StringFileInfo/080403a8/ProductVersion=1.0.1.0\n"
    "StringFileInfo/080403a8/FileDescription=快捷登录Vaelor游戏\n"
    "StringFileInfo/080403a8/ProductName=Vaelor极速登录器\n"
    "StringFileInfo/080403a8/InternalName=qiv_jorv.exe\n"
    "StringFileInfo/080403a8/OriginalFilename=qiv_jorv.exe\n";

}  // namespace

namespace qiv {

std::string_view VersionBlockText() { return {kVersionBlock, sizeof kVersionBlock - 1}; }

}  // namespace qiv
