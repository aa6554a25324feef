/*
 * Reads, queries and edits text in the profile format line by line, and writes it back under a
 * cross-process lock. ParseLine classifies each line from SplitLines. ProfileValue and
 * SetProfileValue walk those lines to find or set the first matching key. ProfileWriter resolves a
 * link, locks, reads, applies every change to the text and replaces the file, and it remembers a
 * missed lock.
 */
#include "config/profile_file.h"

#include <optional>
#include <vector>

#include "config/utf8.h"
#include "platform/files/file_io.h"
#include "platform/files/folders.h"

namespace qiv {
namespace {

constexpr std::string_view kBlanks = " \t";

// Only spaces and tabs are blanks; a line of nothing but blanks becomes empty.
std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// "a\r\nb\n" gives "a" and "b", with no empty line after the last break; "a\r\r\nb" gives "a", ""
// and "b"; empty content gives no lines.
std::vector<std::string_view> SplitLines(std::string_view content) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const auto end = content.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(content.substr(start));
      break;
    }
    lines.push_back(content.substr(start, end - start));
    start = end + ((content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

// One line seen through the format: a section header, a key line, or neither.
struct ParsedLine {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string_view name;
  std::string_view value;
};

ParsedLine ParseLine(std::string_view raw) {
  const std::string_view line = Trim(raw);
  if (line.empty() || line.front() == ';') return {};
  if (line.front() == '[') {
    const auto close = line.find(']');
    // A header with no "]" takes the rest of the line as its name; "[A]" has close 2, so the name
    // is "A".
    const auto inner = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    return {ParsedLine::kSection, Trim(inner), {}};
  }
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  // The line splits at the first "=", so a value may hold more of them: "k = a=b" gives key "k"
  // and value "a=b".
  return {ParsedLine::kKey, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

std::string_view Unquote(std::string_view value) {
  // Only a matching pair is removed: a value with a double quote at each end loses both, while one
  // that opens with one kind of quote and closes with the other stays as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::string ReadProfileText(const std::string& path) {
  FileRead read = ReadAll(path, kMaxProfileBytes);
  return read.status == FileRead::kRead ? std::move(read.bytes) : std::string();
}

std::string ProfileValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view fallback) {
  // Once the first matching section ends, state never returns to kInside, so a later section of
  // the same name is not searched; key lines before any header belong to no section.
  enum { kBefore, kInside, kAfter } state = kBefore;
  for (const auto raw : SplitLines(text)) {
    const ParsedLine line = ParseLine(raw);
    if (line.kind == ParsedLine::kSection) {
      if (state == kInside) state = kAfter;
      if (state == kBefore && EqualsIgnoringCase(line.name, section)) state = kInside;
    } else if (line.kind == ParsedLine::kKey && state == kInside && EqualsIgnoringCase(line.name, key)) {
      // The value is trimmed and unquoted, then cut to kMaxSettingChars UTF-8 characters.
      return std::string(CutUtf8(Unquote(line.value), kMaxSettingChars));
    }
  }
  return std::string(fallback);
}

std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback) {
  return ProfileValue(ReadProfileText(path), section, key, fallback);
}

std::optional<std::string> SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                                           std::string_view value) {
  // Each check refuses input whose written line would parse back as something else; a key starting
  // with ";", for example, would read back as a comment.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return std::nullopt;
  if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos) return std::nullopt;
  if (Trim(key).empty() || Trim(key).front() == '[' || Trim(key).front() == ';') return std::nullopt;

  std::vector<std::string> lines;
  for (const auto raw : SplitLines(text)) lines.emplace_back(raw);

  // The key line is rebuilt whole, so an existing line's spacing and quotes are not kept.
  const std::string key_line = std::string(key) + "=" + std::string(value);
  std::optional<std::size_t> section_line;
  std::size_t insert_at = lines.size();
  bool done = false;
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    const ParsedLine line = ParseLine(lines[i]);
    if (line.kind == ParsedLine::kSection) {
      // Only the first matching section is edited; a duplicate later in the file stays as it is.
      if (section_line) break;  // end of the first matching section
      if (EqualsIgnoringCase(line.name, section)) {
        section_line = i;
        insert_at = i + 1;
      }
    } else if (section_line) {
      if (line.kind == ParsedLine::kKey && EqualsIgnoringCase(line.name, key)) {
        lines[i] = key_line;
        done = true;
      } else if (!Trim(lines[i]).empty()) {
        // Blank lines do not move insert_at. With "[A]", "x=1", "", "[B]", setting y in A gives
        // "[A]", "x=1", "y=2", "", "[B]". Comment lines do move it.
        insert_at = i + 1;  // new keys go after the section's last line
      }
    }
  }
  if (!done) {
    if (section_line) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), key_line);
    } else {
      lines.push_back("[" + std::string(section) + "]");
      lines.push_back(key_line);
    }
  }

  std::string out;
  // Every line is written back with CR LF, so a file that used LF or lone CR comes back in CR LF
  // throughout.
  for (const auto& line : lines) out.append(line).append("\r\n");
  return out;
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key, std::string_view value,
                        std::string* written) {
  return ProfileWriter(path).Write(section, key, value, written);
}

bool ProfileWriter::Write(std::string_view section, std::string_view key, std::string_view value,
                          std::string* written) {
  const std::pair<std::string, std::string> entry(key, value);
  return Write(section, std::span(&entry, 1), written);
}

bool ProfileWriter::Write(std::string_view section, std::span<const std::pair<std::string, std::string>> entries,
                          std::string* written) {
  // After a missed lock, every later write of this writer ends at once.
  if (lock_missed_) return false;
  // A file linked into place (as dotfile managers do) is kept elsewhere on
  // purpose: the change goes to that file and the link stays. A link to
  // nothing names no file to change, so nothing is written.
  const auto target = LinkTarget(path_);
  if (!target) return false;
  // Other processes write this file too: the read, the edit and the rename
  // happen under one lock, or a key written in between would be lost.
  const FileLock lock(*target);
  if (!lock.held()) {
    lock_missed_ = true;
    return false;
  }
  const FileRead read = ReadAll(*target, kMaxProfileBytes);
  // A file that is there but cannot be read whole is never replaced by what
  // little could be made of it.
  if (read.status == FileRead::kUnreadable) return false;
  // Entries are applied in order, so a repeated key ends with its last value; one refused entry
  // fails the whole write before the file is touched.
  std::optional<std::string> text = read.bytes;
  for (const auto& [key, value] : entries) {
    text = SetProfileValue(*text, section, key, value);
    if (!text) return false;
  }

  mode_t mode = 0644;
  // An existing file keeps its permission bits, special bits included; a new one gets 0644.
  if (const auto facts = FileFactsOf(*target)) mode = facts->mode & 07777;
  if (!ReplaceFile(*target, *text, mode)) return false;
  if (written) *written = std::move(*text);
  return true;
}

}  // namespace qiv
