// Fails the build when the application configuration would fail to load at start: it runs the very
// parser the program uses on the file that gets embedded.
#include <fstream>
#include <iostream>
#include <sstream>

#include "shell/config_parser.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: check-config <app.json>\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  std::stringstream text;
  text << file.rdbuf();
  const auto config = shell::parse_app_config(text.str());
  if (!config) {
    std::cerr << argv[1] << ": " << config.error().message << '\n';
    return 1;
  }
  return 0;
}
