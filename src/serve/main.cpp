// korven-serve: the workbench server that `korven serve` starts.
#include <string>

#include "CLI/CLI.hpp"
#include "serve/server.h"

int main(int argc, char** argv) {
  korven::serve::ServerOptions options;
  std::string input;
  CLI::App app{"korven's workbench: edit an input in the browser and see its results",
               "korven serve"};
  app.add_option("INPUT", input, "input file to edit (.toml, .json or classic records)");
  app.add_option("--port", options.port, "port on 127.0.0.1 (0: a free one)")
      ->check(CLI::Range(0, 65535));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the error or the help text and gives its exit code, so --help also ends
    // here.
    return app.exit(e);
  }
  options.input = input;
  return korven::serve::serve_command(options);
}
