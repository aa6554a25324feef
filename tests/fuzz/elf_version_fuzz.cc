// The executable version reader on any file: a block found is the file's own
// bytes, and every value read from it is the block's.
#include <fstream>

#include "fuzz_check.h"
#include "platform/files/file_version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = qiv::fuzz::AsText(data, size);
  const std::string path = qiv::fuzz::ScratchFolder() + "/program";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const auto block = qiv::ReadVersionBlock(path);
  FUZZ_CHECK(block.has_value());
  FUZZ_CHECK(block->size() <= bytes.size() && bytes.find(*block) != std::string_view::npos);

  // The input read as a block itself, too.
  for (const std::string_view text : {std::string_view(*block), bytes}) {
    const std::string version = qiv::FileVersionOfBlock(text);
    FUZZ_CHECK(version.size() <= text.size());
    if (const auto value = qiv::QueryVersionValue(text, "VarFileInfo/Translation")) {
      FUZZ_CHECK(text.find(*value) != std::string_view::npos);
    }
  }
  const std::string shown = qiv::GetFileVersionText(path);
  if (block->empty()) FUZZ_CHECK(shown == "None VerSion Supprot");
  return 0;
}
