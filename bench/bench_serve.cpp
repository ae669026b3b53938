// The workbench's answer to one edit, as the page gets it: the request to
// the server on the loopback, the checks, the run and the charts. The edit
// moves the wall tip of the README example (35 and 40 ft in turn) or a
// friction angle of the 409-increment sand wall; the browser's own drawing
// comes on top (tests/workbench prints the whole time).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "httplib.h"
#include "nlohmann/json.hpp"
#include "scratch_folder.h"
#include "serve/server.h"

namespace {

using json = nlohmann::json;

// A server over a copy of `example` in a scratch folder, on its own thread.
class Bench {
 public:
  explicit Bench(const std::string& example) {
    const std::string name = std::filesystem::path(example).filename();
    std::filesystem::copy_file(std::string(KORVEN_SOURCE_DIR) + "/" + example, name);
    korven::serve::ServerOptions o;
    o.input = std::filesystem::absolute(name);
    server_ = std::make_unique<korven::serve::Server>(o);
    thread_ = std::thread([this] { server_->run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
    client_->set_keep_alive(true);
    client_->set_tcp_nodelay(true);
    headers_ = {{"X-Korven-Token", server_->token()}};
    tree_ = json::parse(client_->Get("/api/session", headers_)->body).at("tree");
  }
  ~Bench() {
    client_.reset();
    server_->stop();
    thread_.join();
  }
  json& tree() { return tree_; }
  // One edit's answer; false when the run did not give results.
  bool edit(long long seq) {
    const auto r = client_->Post("/api/run", headers_,
                                 json{{"seq", seq}, {"step", true}, {"tree", tree_}}.dump(),
                                 "application/json");
    return r && r->status == 200 && r->body.find("\"status\":1") != std::string::npos;
  }

 private:
  std::unique_ptr<korven::serve::Server> server_;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
  httplib::Headers headers_;
  json tree_;
};

void BM_Workbench_ReadmeExample_WallTip(benchmark::State& state) {
  const ScratchFolder scratch;
  if (!scratch.ok()) return state.SkipWithError("cannot make a scratch folder");
  Bench b("examples/anchored.toml");
  long long seq = 0;
  for (auto _ : state) {
    const bool deeper = seq % 2 == 0;
    b.tree()["wall"]["increments"] = deeper ? 80 : 70;
    b.tree()["wall"]["height"] = deeper ? 480.0 : 420.0;
    b.tree()["wall_section"][0]["bottom"] = deeper ? 40.0 : 35.0;
    if (!b.edit(++seq)) return state.SkipWithError("the run gave no results");
  }
}
BENCHMARK(BM_Workbench_ReadmeExample_WallTip)->Unit(benchmark::kMillisecond);

void BM_Workbench_SandWall409_FrictionAngle(benchmark::State& state) {
  const ScratchFolder scratch;
  if (!scratch.ok()) return state.SkipWithError("cannot make a scratch folder");
  Bench b("bench/data/sand-wall-409.dat");
  json& layer = b.tree()["soil"]["layer"][0];
  const json angle = layer["friction_angle"];
  long long seq = 0;
  for (auto _ : state) {
    layer["friction_angle"] = seq % 2 == 0 ? json(angle.get<double>() - 2) : angle;
    if (!b.edit(++seq)) return state.SkipWithError("the run gave no results");
  }
}
BENCHMARK(BM_Workbench_SandWall409_FrictionAngle)->Unit(benchmark::kMillisecond);

}  // namespace
