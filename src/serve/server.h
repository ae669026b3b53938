// The workbench: a local web server on 127.0.0.1 that serves one page for
// editing an input and answers every edit with the results of a run made in
// this process, charts included. It reads and writes only the file it was
// started on and new files in that file's folder, and refuses every request
// that lacks its token or comes from another origin.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace korven::serve {

struct ServerOptions {
  std::filesystem::path input;   // file to edit; empty: a new input in `folder`
  std::filesystem::path folder;  // folder of new files when input is empty
  int port = 0;                  // port on 127.0.0.1; 0 takes a free one
  double run_seconds = 10.0;     // a run still going after this long is stopped (s)
  size_t max_body = 4u << 20;    // largest request body taken (bytes)
  std::string token;             // token of the address; empty: a random one
};

// A fault in starting the server: the input cannot be used, or the port
// cannot be bound.
struct ServeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Server {
 public:
  // Binds the port and reads the input (whose faults the page then shows).
  // Throws ServeError.
  explicit Server(const ServerOptions& options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const;
  const std::string& token() const;
  // The address to open: http://127.0.0.1:PORT/?token=TOKEN
  std::string address() const;
  // Serves until stop(); returns false when serving failed.
  bool run();
  // Makes run() return; safe from any thread.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// `korven serve`: serves until Ctrl-C or SIGTERM, printing the address on
// standard output. Returns the exit status.
int serve_command(const ServerOptions& options);

}  // namespace korven::serve
