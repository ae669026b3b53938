#include "serve/server.h"

#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "cli/export.h"
#include "cli/html.h"
#include "cli/record.h"
#include "engine/entry.h"
#include "engine/run_end.h"
#include "httplib.h"
#include "korven.h"
#include "model/check.h"
#include "model/load.h"
#include "model/named.h"
#include "model/schema.h"
#include "model/templates.h"
#include "results/charts.h"
#include "results/collect.h"
#include "results/results_json.h"
#include "results/text.h"
#include "serve/page.h"

namespace korven::serve {

namespace fs = std::filesystem;
using json = nlohmann::json;
using ordered = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

namespace {

// A random token of 32 bytes from the kernel's generator, in hex.
std::string random_token() {
  unsigned char bytes[32];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw ServeError("cannot draw a random token: " + std::string(std::strerror(errno)));
    }
    got += static_cast<size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// Compares in time that does not depend on where the texts differ.
bool same_secret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t k = 0; k < a.size(); ++k) diff |= static_cast<unsigned char>(a[k] ^ b[k]);
  return diff == 0;
}

// A file name the workbench may create or write in its folder: one plain
// name, no folder part, not hidden, not "." or "..".
bool plain_name(const std::string& name) {
  if (name.empty() || name.size() > 200 || name[0] == '.') return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// The type of every JSON answer. Spelled with its charset, it is not one
// the HTTP library compresses: a browser accepts Brotli, which at the
// library's quality takes ten times as long as the run behind the answer,
// and on the loopback saves nothing.
constexpr const char* kJsonType = "application/json; charset=utf-8";

// A JSON answer; a named tree keeps its keys in the input's order.
template <typename Json>
void send_json(httplib::Response& res, const Json& body, int status = 200) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), kJsonType);
}

void send_json(httplib::Response& res, const json& body, int status = 200) {
  send_json<json>(res, body, status);
}

void refuse(httplib::Response& res, int status, const std::string& why) {
  send_json(res, {{"error", why}}, status);
}

// The key path of a check warning ("input: soil.layer[0].unit_weight" or
// "input:12:3: wall.height"): what follows the first ": ".
std::string warning_path(const std::string& where) {
  const size_t at = where.find(": ");
  return at == std::string::npos ? where : where.substr(at + 2);
}

// The results model's run as the run record the page and exports take.
cli::RunRecord record_of(const results::ResultsModel& m) {
  cli::RunRecord r;
  r.input = m.input;
  r.status = m.status;
  r.message = m.message;
  r.problems = m.summaries;
  r.designs = m.designs;
  return r;
}

}  // namespace

struct Server::Impl {
  ServerOptions options;
  fs::path folder;       // the only folder read or written
  std::string file;      // name of the edited file in it; empty when none yet
  std::string token;     // of every request
  int port = 0;          // bound on 127.0.0.1
  httplib::Server http;  // the server itself
  fs::path scratch;      // private folder of the runs

  std::mutex names_mutex;             // guards created and file
  std::vector<std::string> created;   // files this server made in the folder
  std::atomic<long long> latest{-1};  // newest edit number asked for
  std::mutex run_mutex;               // one run at a time; guards what follows
  results::ResultsModel last;         // results of the last run, for the downloads
  bool have_last = false;             // a run has been made
  results::ResultsModel good;         // results of the last run with results
  results::ResultsModel earlier;      // results drawn faintly: `good` when a step of editing began
  bool have_earlier = false;          // earlier holds results
  std::string last_stem;              // name of the last run's files

  explicit Impl(const ServerOptions& o) : options(o) {
    token = o.token.empty() ? random_token() : o.token;
    std::error_code ec;
    if (!o.input.empty()) {
      const fs::path input = fs::absolute(o.input, ec);
      folder = fs::canonical(input.parent_path(), ec);
      if (ec)
        throw ServeError("cannot use the folder of " + o.input.string() + ": " + ec.message());
      file = input.filename().string();
      if (!plain_name(file)) throw ServeError("cannot edit " + o.input.string());
      const fs::path path = folder / file;
      if (fs::is_symlink(path, ec)) {
        throw ServeError(o.input.string() + " is a symbolic link; start on the file itself");
      }
      if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) {
        throw ServeError(o.input.string() + " is not a regular file");
      }
    } else {
      folder = fs::canonical(o.folder.empty() ? fs::current_path() : o.folder, ec);
      if (ec) throw ServeError("cannot use the folder " + o.folder.string() + ": " + ec.message());
    }
    std::string templ = (fs::temp_directory_path(ec) / "korven-serve-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) {
      throw ServeError("cannot make a private folder for the runs: " +
                       std::string(std::strerror(errno)));
    }
    scratch = templ;
    http.set_payload_max_length(o.max_body);
    // An answer leaves in more than one write: without this, the second
    // waits for the browser's delayed acknowledgement of the first.
    http.set_tcp_nodelay(true);
    // The page sends an edit per keystroke: keep its connections open.
    http.set_keep_alive_max_count(1000);
    routes();
    port = o.port == 0 ? http.bind_to_any_port("127.0.0.1") : o.port;
    if (o.port != 0 && !http.bind_to_port("127.0.0.1", o.port)) port = -1;
    if (port <= 0) {
      fs::remove_all(scratch, ec);
      throw ServeError("cannot listen on 127.0.0.1" +
                       (o.port != 0 ? ":" + std::to_string(o.port) : std::string()));
    }
  }

  ~Impl() {
    std::error_code ec;
    fs::remove_all(scratch, ec);
  }

  // Whether a request may be served: its Host names this server (a name
  // that resolves elsewhere first, then here, does not), its Origin, when
  // it has one, is this server, and it carries the token.
  std::string refusal(const httplib::Request& req) const {
    const std::string p = std::to_string(port);
    const std::string host = req.get_header_value("Host");
    if (host != "127.0.0.1:" + p && host != "localhost:" + p) return "unknown host";
    if (req.has_header("Origin")) {
      const std::string origin = req.get_header_value("Origin");
      if (origin != "http://127.0.0.1:" + p && origin != "http://localhost:" + p) {
        return "request from another origin";
      }
    }
    if (req.get_header_value("Sec-Fetch-Site") == "cross-site") return "request from another site";
    const std::string given = req.has_header("X-Korven-Token")
                                  ? req.get_header_value("X-Korven-Token")
                                  : req.get_param_value("token");
    if (!same_secret(given, token)) return "no valid token";
    return "";
  }

  // The path of a file the workbench may read: the edited file or one it made.
  bool may_read(const std::string& name) {
    std::lock_guard<std::mutex> lock(names_mutex);
    if (!plain_name(name)) return false;
    return name == file || std::find(created.begin(), created.end(), name) != created.end();
  }

  // Whether name may be written: the edited file, one this server made, or a
  // new name. Never through a symbolic link.
  std::string write_refusal(const std::string& name) {
    if (!plain_name(name)) return "a file name in the workbench's folder, without a folder part";
    std::error_code ec;
    const fs::path path = folder / name;
    const auto st = fs::symlink_status(path, ec);
    if (st.type() == fs::file_type::symlink) return name + " is a symbolic link";
    if (!ec && st.type() != fs::file_type::not_found && st.type() != fs::file_type::regular) {
      return name + " is not a regular file";
    }
    const bool exists = !ec && st.type() == fs::file_type::regular;
    std::lock_guard<std::mutex> lock(names_mutex);
    if (exists && name != file &&
        std::find(created.begin(), created.end(), name) == created.end()) {
      return name + " exists; the workbench writes only its own file or a new one";
    }
    return "";
  }

  static std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The named tree of an input text, or its fault.
  static ordered tree_of(const std::string& text, const std::string& name) {
    try {
      const model::Deck deck = model::parse_input(text, model::form_of(name), name);
      return {{"tree", model::to_named(deck)}};
    } catch (const model::LoadError& e) {
      return {{"error", results::valid_utf8(e.what())}};
    }
  }

  ordered session() {
    ordered out = {{"folder", results::valid_utf8(folder.string())},
                   {"schema", ordered(model::named_schema())},
                   {"kinds", model::template_kinds()}};
    std::string name;
    {
      std::lock_guard<std::mutex> lock(names_mutex);
      name = file;
    }
    out["file"] = results::valid_utf8(name);
    std::error_code ec;
    if (!name.empty() && fs::is_regular_file(folder / name, ec)) {
      out.update(tree_of(read_text(folder / name), name));
    } else {
      out["tree"] = model::to_named(model::parse_input(model::template_records("anchored", false),
                                                       model::InputForm::Classic, "new"));
    }
    return out;
  }

  // Runs one edit of the input: its checks, then the engine on a store of
  // its own, stopped at the next step of a problem once it runs too long.
  json run(const ordered& tree, long long seq, bool step) {
    for (long long now = latest.load(); seq > now && !latest.compare_exchange_weak(now, seq);) {
    }
    std::lock_guard<std::mutex> lock(run_mutex);
    // A newer edit is waiting or was run: this one's answer would be thrown away.
    if (seq < latest.load()) return {{"seq", seq}, {"stale", true}};
    const auto start = Clock::now();
    json out = {{"seq", seq}};
    // The keystrokes of one step of editing are all compared with the
    // results from before it.
    if (step && !good.summaries.empty()) {
      earlier = good;
      have_earlier = true;
    }
    model::Deck deck;
    try {
      deck = model::from_named(tree);
    } catch (const model::InputFaultError& e) {
      out["fault"] = {{"path", e.fault.path}, {"message", results::valid_utf8(e.fault.message)}};
      return out;
    }
    deck.name = "input";
    json warnings = json::array();
    for (const model::CheckWarning& w : model::check_deck(deck).warnings) {
      warnings.push_back({{"problem", w.problem},
                          {"path", warning_path(w.where)},
                          {"message", results::valid_utf8(w.message)}});
    }
    out["warnings"] = warnings;

    std::string stem;
    {
      std::lock_guard<std::mutex> names(names_mutex);
      stem = file.empty() ? "workbench" : fs::path(file).stem().string();
    }
    if (stem.empty()) stem = "workbench";
    const fs::path input = scratch / (stem + ".input.dat");
    {
      std::ofstream f(input, std::ios::binary);
      f << model::render(deck, model::InputForm::Classic);
      if (!f) {
        out["fault"] = {{"path", ""}, {"message", "cannot write the run's input"}};
        return out;
      }
    }
    results::ResultsCollector collector(results::design_values(deck));
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(options.run_seconds));
    bool stopped = false;
    const ProblemObserver observer = [&](ProblemEvent event, const Store& store) {
      collector.observe(event, store);
      // The end of a problem is told after the run has ended: nothing to stop.
      if (!stopped && event != ProblemEvent::Ended && Clock::now() > deadline) {
        stopped = true;
        input_error("the run took longer than " + results::short_number(options.run_seconds) +
                    " s and was stopped");
      }
    };
    char message[512] = "";
    std::string base;
    const int status = korven_run(input.c_str(), scratch.c_str(), 0, message, sizeof message,
                                  &observer, &base, stem);
    results::ResultsModel model = collector.take();
    model.input = input.string();
    model.status = status;
    model.message = message;

    json problems = json::array();
    for (size_t i = 0; i < model.summaries.size(); ++i) {
      const ProblemSummary& s = model.summaries[i];
      const results::PlotProblem* p =
          i < model.blocks.problems.size() ? &model.blocks.problems[i] : nullptr;
      const results::PlotProblem* before = have_earlier && i < earlier.blocks.problems.size()
                                               ? &earlier.blocks.problems[i]
                                               : nullptr;
      const results::DesignCheck* design = i < model.designs.size() ? &model.designs[i] : nullptr;
      json entry = {{"summary", results::summary_json(s, design, results::ForceUnit::Kip)}};
      if (p != nullptr) {
        entry["py"] = results::py_panel(*p, s.iunit);
        entry["charts"] = p->results || !p->pressure.empty()
                              ? results::depth_panel(*p, &s, s.iunit, before)
                              : std::string();
        json tables = json::array();
        for (const results::Table& t :
             results::problem_tables(*p, &s, design, results::ForceUnit::Kip)) {
          tables.push_back(t.name);
        }
        entry["tables"] = tables;
      }
      problems.push_back(entry);
    }
    out["problems"] = problems;
    out["status"] = status;
    out["status_text"] = results::status_text(status);
    out["message"] = results::valid_utf8(model.message);
    out["stopped"] = stopped;
    bool any = false;
    for (const results::PlotProblem& p : model.blocks.problems) any = any || p.results;
    if (any) good = model;
    if (!have_earlier && any) {
      earlier = good;
      have_earlier = true;
    }
    last = std::move(model);
    have_last = true;
    last_stem = stem;
    out["ms"] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return out;
  }

  // A download of the last run: the page, the JSON document, one CSV table
  // or the report.
  bool download(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(run_mutex);
    if (!have_last) return false;
    const std::string kind = req.get_param_value("kind");
    if (kind == "html") {
      const cli::RunRecord record = record_of(last);
      res.set_content(cli::render_page(last_stem, last.blocks, &record), "text/html");
    } else if (kind == "json") {
      res.set_content(results::results_json_text(last) + "\n", kJsonType);
    } else if (kind == "report") {
      res.set_content(read_text(scratch / (last_stem + ".out")), "text/plain; charset=utf-8");
    } else if (kind == "csv") {
      const size_t problem = std::strtoul(req.get_param_value("problem").c_str(), nullptr, 10);
      const std::string table = req.get_param_value("table");
      if (problem < 1 || problem > last.blocks.problems.size() || problem > last.summaries.size()) {
        return false;
      }
      const results::DesignCheck* design =
          problem <= last.designs.size() ? &last.designs[problem - 1] : nullptr;
      for (const results::Table& t :
           results::problem_tables(last.blocks.problems[problem - 1], &last.summaries[problem - 1],
                                   design, results::ForceUnit::Kip)) {
        if (t.name == table) {
          res.set_content(cli::csv_text(t), "text/csv");
          return true;
        }
      }
      return false;
    } else {
      return false;
    }
    return true;
  }

  void routes() {
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      const std::string why = refusal(req);
      if (why.empty()) return httplib::Server::HandlerResponse::Unhandled;
      refuse(res, 403, why);
      return httplib::Server::HandlerResponse::Handled;
    });
    http.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
      res.set_header("Cache-Control", "no-store");
      res.set_header("X-Content-Type-Options", "nosniff");
      res.set_header("Referrer-Policy", "no-referrer");
      res.set_header("Content-Security-Policy",
                     "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
                     "connect-src 'self'; img-src data: blob:; frame-ancestors 'none'");
    });
    http.Get("/", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(page_html(token), "text/html; charset=utf-8");
    });
    http.Get("/api/session", [this](const httplib::Request&, httplib::Response& res) {
      send_json(res, session());
    });
    http.Post("/api/run", [this](const httplib::Request& req, httplib::Response& res) {
      const ordered body = ordered::parse(req.body, nullptr, false);
      if (!body.is_object() || !body.contains("tree") || !body.contains("seq") ||
          !body["seq"].is_number_integer()) {
        return refuse(res, 400, "a run takes {\"seq\": N, \"tree\": {...}}");
      }
      const bool step = body.value("step", false);
      send_json(res, run(body["tree"], body["seq"].get<long long>(), step));
    });
    http.Get("/api/template", [](const httplib::Request& req, httplib::Response& res) {
      try {
        const std::string records =
            model::template_records(req.get_param_value("kind"), req.get_param_value("si") == "1");
        send_json(res, ordered{{"tree", model::to_named(model::parse_input(
                                            records, model::InputForm::Classic, "new"))}});
      } catch (const std::invalid_argument& e) {
        refuse(res, 400, e.what());
      }
    });
    http.Post("/api/parse", [](const httplib::Request& req, httplib::Response& res) {
      const json body = json::parse(req.body, nullptr, false);
      if (!body.is_object() || !body.value("name", json()).is_string() ||
          !body.value("text", json()).is_string()) {
        return refuse(res, 400, "a parse takes {\"name\": ..., \"text\": ...}");
      }
      send_json(res, tree_of(body["text"].get<std::string>(), body["name"].get<std::string>()));
    });
    http.Post("/api/open", [this](const httplib::Request& req, httplib::Response& res) {
      const json body = json::parse(req.body, nullptr, false);
      const std::string name = body.is_object() && body.value("name", json()).is_string()
                                   ? body["name"].get<std::string>()
                                   : "";
      if (!may_read(name)) {
        return refuse(res, 403, "the workbench reads only its own file and the files it made");
      }
      std::error_code ec;
      if (fs::is_symlink(folder / name, ec)) return refuse(res, 403, name + " is a symbolic link");
      send_json(res, tree_of(read_text(folder / name), name));
    });
    http.Post("/api/save", [this](const httplib::Request& req, httplib::Response& res) {
      const ordered body = ordered::parse(req.body, nullptr, false);
      if (!body.is_object() || !body.contains("tree") || !body.contains("name") ||
          !body["name"].is_string()) {
        return refuse(res, 400, "a save takes {\"name\": ..., \"tree\": {...}}");
      }
      const std::string name = body["name"].get<std::string>();
      if (const std::string why = write_refusal(name); !why.empty()) return refuse(res, 403, why);
      std::string text;
      try {
        model::Deck deck = model::from_named(body["tree"]);
        text = model::render(deck, model::form_of(name));
      } catch (const model::InputFaultError& e) {
        return send_json(res, {{"fault", {{"path", e.fault.path}, {"message", e.fault.message}}}},
                         422);
      }
      try {
        cli::write_whole(folder / name, text);
      } catch (const std::exception& e) {
        return refuse(res, 500, e.what());
      }
      {
        std::lock_guard<std::mutex> lock(names_mutex);
        if (name != file && std::find(created.begin(), created.end(), name) == created.end()) {
          created.push_back(name);
        }
        file = name;
      }
      send_json(res, {{"saved", name}, {"bytes", text.size()}});
    });
    http.Get("/api/download", [this](const httplib::Request& req, httplib::Response& res) {
      if (!download(req, res)) refuse(res, 404, "nothing of that kind to download");
    });
  }
};

Server::Server(const ServerOptions& options) : impl_(std::make_unique<Impl>(options)) {}
Server::~Server() = default;
int Server::port() const { return impl_->port; }
const std::string& Server::token() const { return impl_->token; }
std::string Server::address() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->token;
}
bool Server::run() { return impl_->http.listen_after_bind(); }
void Server::stop() { impl_->http.stop(); }

int serve_command(const ServerOptions& options) {
  // Ctrl-C and SIGTERM are taken by one thread, which stops the server;
  // every other thread, the server's own included, has them blocked.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  try {
    Server server(options);
    std::cout << "korven workbench: open " << server.address() << "\n"
              << "(Ctrl-C stops it)" << std::endl;
    std::atomic<bool> signalled{false};
    std::thread waiter([&] {
      int sig = 0;
      sigwait(&stop_signals, &sig);
      signalled = true;
      server.stop();
    });
    const bool ok = server.run();
    // Serving ended without a signal (it failed): wake the waiter.
    if (!signalled) pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    std::cout << "korven workbench: stopped" << std::endl;
    return ok ? 0 : 1;
  } catch (const ServeError& e) {
    std::cerr << "korven: " << results::shown(e.what()) << "\n";
    return 1;
  }
}

}  // namespace korven::serve
