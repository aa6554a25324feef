// Stands in for a launcher build in the hand-over tests: in the "-d" role it
// hands over as the launcher does; any other start writes its raw command line
// to $QIV_TEST_ROOT/started, so the test sees what the hand-over started.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "config/places.h"
#include "platform/processes/process.h"
#include "update/hand_over.h"

int main(int argc, char** argv) {
  const std::string command_line = qiv::JoinCommandLine(argc, argv);
  if (command_line.starts_with("-d")) {
    qiv::RunHandOver(command_line, qiv::MakePlaces(qiv::CurrentPlaceRoots()));
    return 3;  // returned: the start would go on as a launcher
  }
  const char* root = std::getenv("QIV_TEST_ROOT");
  if (!root) return 1;
  const std::string started = std::string(root) + "/started";
  std::ofstream(started + ".part") << command_line;
  return std::rename((started + ".part").c_str(), started.c_str()) == 0 ? 0 : 1;
}
