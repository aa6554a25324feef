#include "platform/desktop/desktop_entry.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include "platform/debug_log.h"
#include "platform/files/file_io.h"

namespace qiv {

std::string EscapeDesktopString(std::string_view value) {
  std::string out;
  for (const char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string QuoteExecProgram(std::string_view program) {
  std::string quoted = "\"";
  for (const char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
    if (c == '%') quoted.push_back('%');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

std::string DesktopEntryText(const DesktopEntry& entry) {
  std::string exec = QuoteExecProgram(entry.target);
  if (!entry.arguments.empty()) exec += " " + entry.arguments;
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Version=1.0\n"
      "Name=" +
      EscapeDesktopString(entry.name) +
      "\n"
      "Exec=" +
      EscapeDesktopString(exec) + "\n";
  if (!entry.icon.empty()) text += "Icon=" + EscapeDesktopString(entry.icon) + "\n";
  for (const auto& [key, value] : entry.fields) text += key + "=" + EscapeDesktopString(value) + "\n";
  text += "Terminal=false\n";
  return text;
}

namespace {

// True when the file at path is runnable and holds exactly text.
bool HoldsAlready(const std::string& path, const std::string& text) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0777) != 0755 ||
      static_cast<std::size_t>(st.st_size) != text.size()) {
    return false;
  }
  const FileRead read = ReadAll(path, text.size());
  return read.status == FileRead::kRead && read.bytes == text;
}

// Whether file's file system takes "metadata::" attributes: only where the
// desktop's metadata store runs does GIO list that namespace as writable.
bool CanWriteMetadata(GFile* file) {
  g_autoptr(GFileAttributeInfoList) namespaces = g_file_query_writable_namespaces(file, nullptr, nullptr);
  return namespaces && g_file_attribute_info_list_lookup(namespaces, "metadata") != nullptr;
}

}  // namespace

bool WriteDesktopEntry(const std::string& path, const DesktopEntry& entry) {
  const std::string text = DesktopEntryText(entry);
  // Every start writes the menu entries; an unchanged one is left alone, so
  // the desktop has nothing to reload.
  if (HoldsAlready(path, text)) return true;
  if (!ReplaceFile(path, text, 0755)) return false;
  // Only desktops with a metadata store know this mark; elsewhere the run
  // permission alone counts, and the call that would fail is not made.
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  if (CanWriteMetadata(file)) {
    GError* error = nullptr;
    g_file_set_attribute_string(file, "metadata::trusted", "true", G_FILE_QUERY_INFO_NONE, nullptr, &error);
    DebugFailure("menu entry not marked trusted", error);
  }
  return true;
}

}  // namespace qiv
