#include "config/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <vector>

#include "config/utf8.h"

namespace qiv {
namespace {

// Writers in one process take turns; each one rewrites the whole file.
std::mutex g_write_mutex;

constexpr std::string_view kBlanks = " \t";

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

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  char buffer[16384];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return content;
}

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
    const auto inner = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
    return {ParsedLine::kSection, Trim(inner), {}};
  }
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  return {ParsedLine::kKey, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

bool ReplaceFile(const std::string& path, const std::string& content) {
  mode_t mode = 0644;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;

  std::string temp = path + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0;
  for (std::size_t done = 0; ok && done < content.size();) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  ok = (fsync(fd) == 0) && ok;
  ok = (close(fd) == 0) && ok;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view fallback) {
  const auto content = ReadWholeFile(path);
  if (!content) return std::string(fallback);

  enum { kBefore, kInside, kAfter } state = kBefore;
  for (const auto raw : SplitLines(*content)) {
    const ParsedLine line = ParseLine(raw);
    if (line.kind == ParsedLine::kSection) {
      if (state == kInside) state = kAfter;
      if (state == kBefore && EqualsIgnoringCase(line.name, section)) state = kInside;
    } else if (line.kind == ParsedLine::kKey && state == kInside && EqualsIgnoringCase(line.name, key)) {
      return std::string(CutUtf8(Unquote(line.value), kMaxSettingChars));
    }
  }
  return std::string(fallback);
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos) return false;
  if (Trim(key).empty() || Trim(key).front() == '[' || Trim(key).front() == ';') return false;

  std::lock_guard lock(g_write_mutex);
  const std::string content = ReadWholeFile(path).value_or(std::string());
  std::vector<std::string> lines;
  for (const auto raw : SplitLines(content)) lines.emplace_back(raw);

  const std::string key_line = std::string(key) + "=" + std::string(value);
  std::optional<std::size_t> section_line;
  std::size_t insert_at = lines.size();
  bool done = false;
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    const ParsedLine line = ParseLine(lines[i]);
    if (line.kind == ParsedLine::kSection) {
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
  for (const auto& line : lines) out.append(line).append("\r\n");
  return ReplaceFile(path, out);
}

}  // namespace qiv
