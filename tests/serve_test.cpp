// The workbench server as a browser and as an intruder meet it: every
// request without the token, from another origin or host, for a file outside
// its folder or with a body too large is refused, and the server goes on
// serving after each; an edit is answered with the results of its run.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli_run.h"
#include "gtest/gtest.h"
#include "httplib.h"
#include "korven.h"
#include "nlohmann/json.hpp"
#include "run_case.h"
#include "serve/server.h"

namespace korven::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A server on a free port over a scratch folder holding the README example,
// serving on a thread of its own while the fixture lives.
class Workbench {
 public:
  explicit Workbench(double run_seconds = 10.0) : dir_(cli_scratch()) {
    write_file(dir_ + "/anchored.toml",
               read_file(std::string(KORVEN_SOURCE_DIR) + "/examples/anchored.toml"));
    write_file(dir_ + "/other.toml", "title = \"not the workbench's\"\n");
    serve::ServerOptions o;
    o.input = dir_ + "/anchored.toml";
    o.run_seconds = run_seconds;
    o.max_body = 256 * 1024;
    server_ = std::make_unique<serve::Server>(o);
    thread_ = std::thread([this] { server_->run(); });
  }
  ~Workbench() {
    server_->stop();
    thread_.join();
    server_.reset();
    fs::remove_all(dir_);
  }
  const std::string& dir() const { return dir_; }
  int port() const { return server_->port(); }
  const std::string& token() const { return server_->token(); }
  std::string host() const { return "127.0.0.1:" + std::to_string(port()); }

  httplib::Headers headers(httplib::Headers extra = {}) const {
    extra.emplace("X-Korven-Token", token());
    return extra;
  }
  httplib::Result get(const std::string& path, const httplib::Headers& h) const {
    httplib::Client c("127.0.0.1", port());
    return c.Get(path.c_str(), h);
  }
  httplib::Result post(const std::string& path, const std::string& body,
                       const httplib::Headers& h) const {
    httplib::Client c("127.0.0.1", port());
    return c.Post(path.c_str(), h, body, "application/json");
  }
  // The session's tree: the named form of the file being edited.
  json tree() const {
    const auto r = get("/api/session", headers());
    return json::parse(r->body).at("tree");
  }
  json run(const json& tree, long long seq) const {
    const auto r = post("/api/run", json{{"seq", seq}, {"tree", tree}}.dump(), headers());
    return json::parse(r->body);
  }
  // Whether the server still answers a proper request.
  bool serving() const {
    const auto r = get("/api/session", headers());
    return r && r->status == 200;
  }

 private:
  std::string dir_;
  std::unique_ptr<serve::Server> server_;
  std::thread thread_;
};

TEST(Serve, RefusesWhatItMustAndKeepsServing) {
  Workbench w;
  const std::string p = std::to_string(w.port());
  const std::string save_body = json{{"name", "new.toml"}, {"tree", w.tree()}}.dump();
  auto save_as = [&](const std::string& name) {
    return json{{"name", name}, {"tree", w.tree()}}.dump();
  };
  ASSERT_EQ(0, symlink("/tmp", (w.dir() + "/link").c_str()));
  ASSERT_EQ(0, symlink((w.dir() + "/other.toml").c_str(), (w.dir() + "/alias.toml").c_str()));
  struct Case {
    const char* what;          // the intrusion
    std::string method;        // GET or POST
    std::string path;          // path and query
    std::string body;          // POST body
    httplib::Headers headers;  // sent besides the client's own
    int status;                // the refusal expected
  };
  const std::vector<Case> cases = {
      {"no token", "GET", "/api/session", "", {}, 403},
      {"page without token", "GET", "/", "", {}, 403},
      {"wrong token", "GET", "/api/session", "", {{"X-Korven-Token", std::string(64, '0')}}, 403},
      {"token cut short", "GET", "/?token=" + w.token().substr(0, 10), "", {}, 403},
      {"another origin", "POST", "/api/save", save_body,
       w.headers({{"Origin", "http://evil.example"}}), 403},
      {"same host, other port", "POST", "/api/save", save_body,
       w.headers({{"Origin", "http://127.0.0.1:1"}}), 403},
      {"a name that resolves here (DNS rebinding)", "GET", "/api/session", "",
       w.headers({{"Host", "evil.example:" + p}}), 403},
      {"cross-site fetch", "GET", "/api/session", "", w.headers({{"Sec-Fetch-Site", "cross-site"}}),
       403},
      {"save above the folder", "POST", "/api/save", save_as("../escape.toml"), w.headers(), 403},
      {"save by an absolute path", "POST", "/api/save", save_as("/tmp/escape.toml"), w.headers(),
       403},
      {"save into a subfolder", "POST", "/api/save", save_as("link/escape.toml"), w.headers(), 403},
      {"save over a file not its own", "POST", "/api/save", save_as("other.toml"), w.headers(),
       403},
      {"save through a symbolic link", "POST", "/api/save", save_as("alias.toml"), w.headers(),
       403},
      {"save as a hidden file", "POST", "/api/save", save_as(".hidden.toml"), w.headers(), 403},
      {"open a file not its own", "POST", "/api/open", R"({"name": "other.toml"})", w.headers(),
       403},
      {"open above the folder", "POST", "/api/open", R"({"name": "../anchored.toml"})", w.headers(),
       403},
      {"body too large", "POST", "/api/run", std::string(300 * 1024, ' '), w.headers(), 413},
      {"not JSON", "POST", "/api/run", "{", w.headers(), 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const httplib::Result r =
        c.method == "GET" ? w.get(c.path, c.headers) : w.post(c.path, c.body, c.headers);
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, c.status) << r->body;
    EXPECT_TRUE(w.serving());
  }
  EXPECT_FALSE(fs::exists(w.dir() + "/../escape.toml"));
  EXPECT_FALSE(fs::exists("/tmp/escape.toml"));
  EXPECT_EQ(read_file(w.dir() + "/other.toml"), "title = \"not the workbench's\"\n");

  // What a browser on the page sends is taken, by either name of the host.
  for (const std::string& host : {"127.0.0.1:" + p, "localhost:" + p}) {
    const auto r = w.get("/api/session", w.headers({{"Host", host}, {"Origin", "http://" + host}}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << host;
  }
  const auto page = w.get("/?token=" + w.token(), {});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find(w.token()), std::string::npos);
  EXPECT_EQ(page->body.find("@CHART_STYLE@"), std::string::npos);
}

TEST(Serve, SavesItsOwnFileAndNewOnesOnly) {
  Workbench w;
  const json tree = w.tree();
  for (const char* name : {"anchored.toml", "deeper.toml", "deeper.toml", "records.dat"}) {
    SCOPED_TRACE(name);
    const auto r = w.post("/api/save", json{{"name", name}, {"tree", tree}}.dump(), w.headers());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
  }
  // The saved TOML is what korven convert writes of the same input.
  const CliResult converted =
      korven_cli("convert " + w.dir() + "/deeper.toml --to toml", "2>/dev/null");
  EXPECT_EQ(converted.out, read_file(w.dir() + "/deeper.toml"));
  // The classic records run to the same results as the named input.
  const CliResult a = korven_cli("run " + w.dir() + "/records.dat --out " + w.dir() + "/ra");
  const CliResult b = korven_cli("run " + w.dir() + "/anchored.toml --out " + w.dir() + "/rb");
  EXPECT_EQ(a.code, 0) << a.out;
  EXPECT_EQ(read_file(w.dir() + "/ra/records.plt"), read_file(w.dir() + "/rb/anchored.plt"));
  // A file it made may be opened again.
  const auto r = w.post("/api/open", R"({"name": "deeper.toml"})", w.headers());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(json::parse(r->body).at("tree"), tree);
}

TEST(Serve, AnswersAnEditWithTheResultsOfItsRun) {
  Workbench w;
  json tree = w.tree();
  const json first = w.run(tree, 1);
  ASSERT_EQ(first.at("status"), 1) << first.dump();
  const json& p1 = first.at("problems").at(0);
  EXPECT_EQ(p1.at("summary").at("ending"), "ANALYSIS COMPLETED");
  EXPECT_NE(p1.at("charts").get<std::string>().find("data-chart=\"moment\""), std::string::npos);
  EXPECT_NE(p1.at("py").get<std::string>().find("data-chart=\"py\""), std::string::npos);
  // No earlier result: nothing drawn faintly.
  EXPECT_EQ(p1.at("charts").get<std::string>().find("previous"), std::string::npos);

  // Ten feet deeper: the moment changes, and the earlier one shows faintly.
  tree["wall"]["increments"] = 90;
  tree["wall"]["height"] = 540.0;
  tree["wall_section"][0]["bottom"] = 45.0;
  const json second = w.run(tree, 2);
  const json& p2 = second.at("problems").at(0);
  EXPECT_NE(p2.at("summary").at("moment"), p1.at("summary").at("moment"));
  EXPECT_DOUBLE_EQ(p2.at("summary").at("length").get<double>(), 540.0);
  EXPECT_NE(p2.at("charts").get<std::string>().find("series previous"), std::string::npos);

  // An answer to an edit that a newer one has overtaken is not computed.
  EXPECT_TRUE(w.run(tree, 1).value("stale", false));

  // A value the input cannot take is reported at its key path.
  tree["soil"]["layer"][1]["friction_angle"] = "steep";
  const json bad = w.run(tree, 3);
  ASSERT_TRUE(bad.contains("fault")) << bad.dump();
  EXPECT_EQ(bad.at("fault").at("path"), "soil.layer[1].friction_angle");

  // A value in the wrong unit is run, and warned of at its key path.
  tree["soil"]["layer"][1]["friction_angle"] = 35.0;
  tree["soil"]["layer"][0]["unit_weight"] = 120.0;  // pcf where pci belongs
  const json warned = w.run(tree, 4);
  bool at_field = false;
  for (const json& x : warned.at("warnings")) {
    at_field = at_field || x.at("path") == "soil.layer[0].unit_weight";
  }
  EXPECT_TRUE(at_field) << warned.at("warnings").dump();
}

TEST(Serve, RunsStagesAndPlacesTheirFaultsByProblem) {
  Workbench w;
  json one = w.tree();
  json stages = {{"problem", json::array({one, one})}};
  stages["problem"][0]["continue_code"] = 1;
  stages["problem"][1]["soil"]["free_height"] = 300.0;  // dug 5 ft deeper
  const json r = w.run(stages, 1);
  ASSERT_EQ(r.at("problems").size(), 2u) << r.dump();
  const json& first = r["problems"][0]["summary"];
  const json& second = r["problems"][1]["summary"];
  EXPECT_EQ(first.at("results"), true);
  EXPECT_EQ(second.at("results"), true);
  EXPECT_GT(std::abs(second["moment"]["value"].get<double>()),
            std::abs(first["moment"]["value"].get<double>()));
  stages["problem"][1]["wall"]["increments"] = "many";
  const json bad = w.run(stages, 2);
  ASSERT_TRUE(bad.contains("fault")) << bad.dump();
  EXPECT_EQ(bad["fault"]["path"], "problem[1].wall.increments");
}

TEST(Serve, StopsARunThatRunsTooLong) {
  Workbench w(0.0);
  const json r = w.run(w.tree(), 1);
  EXPECT_TRUE(r.at("stopped").get<bool>()) << r.dump();
  EXPECT_EQ(r.at("status"), KORVEN_INPUT_ERROR);
  EXPECT_NE(r.at("message").get<std::string>().find("stopped"), std::string::npos);
  EXPECT_TRUE(w.serving());
}

TEST(Serve, DownloadsTheLastRun) {
  Workbench w;
  EXPECT_EQ(w.get("/api/download?kind=html", w.headers())->status, 404);
  w.run(w.tree(), 1);
  struct Kind {
    const char* query;     // what to download
    const char* contains;  // a text it must hold
  };
  for (const Kind& k :
       {Kind{"html", "<svg class=\"chart depth-chart\""}, Kind{"json", "\"problems\""},
        Kind{"report", "ANALYSIS COMPLETED"}, Kind{"csv&problem=1&table=stations", "depth"}}) {
    SCOPED_TRACE(k.query);
    const auto r = w.get(std::string("/api/download?kind=") + k.query, w.headers());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_NE(r->body.find(k.contains), std::string::npos);
  }
  EXPECT_EQ(w.get("/api/download?kind=csv&problem=2&table=stations", w.headers())->status, 404);
}

}  // namespace
}  // namespace korven::testing
