// What a screen reader sees of this test process, read over the accessibility
// bus by a separate program (the process must keep its main loop running to
// answer, so the reader runs beside it while the loop turns).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_loop.h"

namespace qiv::test {

struct AccessibleLine {
  int depth = 0;
  std::string role, name, actions, states, description;
  bool has_state(const std::string& state) const {
    return ("," + states + ",").find("," + state + ",") != std::string::npos;
  }
};

// The accessible objects of this process, in tree order. options go to the
// reader: "--want TEXT" waits until TEXT shows, "--press NAME" clicks the push
// button called NAME through its action first.
// pid: another process's (that one answers by itself).
inline std::vector<AccessibleLine> ReadAccessibleTree(const std::string& options = {}, pid_t pid = getpid()) {
  const std::string command = "/usr/bin/python3 " QIV_A11Y_TREE_SCRIPT " " + std::to_string(pid) + " " + options;
  auto reader = std::async(std::launch::async, [command] {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
      pclose(pipe);
    }
    return out;
  });
  RunUntil([&] { return reader.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000);
  std::vector<AccessibleLine> lines;
  std::istringstream in(reader.get());
  for (std::string text; std::getline(in, text);) {
    std::vector<std::string> fields;
    std::istringstream parts(text);
    for (std::string field; std::getline(parts, field, '\t');) fields.push_back(field);
    fields.resize(6);
    lines.push_back({std::atoi(fields[0].c_str()), fields[1], fields[2], fields[3], fields[4], fields[5]});
  }
  return lines;
}

// The first object with this role and name, or nullptr.
inline const AccessibleLine* FindAccessible(const std::vector<AccessibleLine>& lines, const std::string& role,
                                            const std::string& name) {
  for (const auto& line : lines) {
    if (line.role == role && line.name == name) return &line;
  }
  return nullptr;
}

}  // namespace qiv::test
