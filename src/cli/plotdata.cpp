#include "cli/plotdata.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace korven::cli {
namespace {

// One line of the file as numbers; numeric is false when a word is not one.
struct Line {
  std::vector<double> v;   // the values
  bool numeric = true;     // every word is a number
  bool has_point = false;  // the first word is written as a real
};

Line split(const std::string& text) {
  Line line;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    if (i >= text.size()) break;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\r') ++j;
    const char* b = text.data() + i;
    const char* e = text.data() + j;
    if (*b == '+') ++b;
    double x = 0.0;
    const auto [end, ec] = std::from_chars(b, e, x);
    if (ec != std::errc() || end != e) line.numeric = false;
    if (line.v.empty() && std::string_view(b, e - b).find('.') != std::string_view::npos) {
      line.has_point = true;
    }
    line.v.push_back(x);
    i = j;
  }
  return line;
}

bool is_count(double x) { return x >= 0 && x < 1e9 && x == std::floor(x); }

class Reader {
 public:
  Reader(const std::string& path, std::vector<Line> lines)
      : path_(path), lines_(std::move(lines)) {}

  bool done() const { return at_ >= lines_.size(); }
  // Values of the line k lines ahead; an empty, non-numeric line past the end.
  const Line& peek(size_t k = 0) const {
    static const Line kEnd{{}, false, false};
    return at_ + k < lines_.size() ? lines_[at_ + k] : kEnd;
  }
  // The next line, which must hold at least n numbers.
  const std::vector<double>& take(size_t n, const char* what) {
    if (done()) fail("the file ends where " + std::string(what) + " should follow");
    const Line& l = lines_[at_];
    if (!l.numeric || l.v.size() < n) {
      fail("expected " + std::string(what) + " (" + std::to_string(n) + " numbers)");
    }
    ++at_;
    return l.v;
  }
  [[noreturn]] void fail(const std::string& why) const {
    throw PlotDataError("plot-data file " + path_ + ", line " + std::to_string(at_ + 1) + ": " +
                        why + "; the file is truncated or damaged");
  }

 private:
  std::string path_;
  std::vector<Line> lines_;
  size_t at_ = 0;
};

int count_of(Reader& in, double x, const char* what) {
  if (!is_count(x)) in.fail(std::string("a count of ") + what + " must be a whole number");
  return static_cast<int>(x);
}

// The earth-pressure block: a lone 0 when the problem has no earth pressure,
// else a count line "rows 1" and that many rows of nine values.
void read_pressure(Reader& in, PlotProblem& p) {
  const Line& head = in.peek();
  if (!head.numeric) return;
  if (head.v.size() == 1 && head.v[0] == 0) {
    in.take(1, "the earth-pressure count");
    return;
  }
  if (head.v.size() != 2 || head.v[1] != 1 || !is_count(head.v[0])) return;
  // A p-y block header has the same shape; only an earth-pressure row
  // follows with nine values.
  if (head.v[0] > 0 && in.peek(1).v.size() != 9) return;
  const int rows = count_of(in, in.take(2, "the earth-pressure count line")[0], "rows");
  p.has_pressure = true;
  for (int k = 0; k < rows; ++k) {
    const std::vector<double>& v = in.take(9, "an earth-pressure row");
    p.pressure.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
  }
}

// The p-y block: "IUNIT count", then per curve a line with its depth (a
// real: generated layout) or its station (an integer: user curve) and its
// point count, and one line per point.
void read_py(Reader& in, PlotProblem& p) {
  const Line& head = in.peek();
  if (!head.numeric || head.v.size() != 2 || (head.v[0] != 1 && head.v[0] != 2) ||
      !is_count(head.v[1])) {
    return;
  }
  const std::vector<double>& h = in.take(2, "the p-y count line");
  p.has_py = true;
  p.py_iunit = static_cast<int>(h[0]);
  const int curves = count_of(in, h[1], "p-y curves");
  for (int c = 0; c < curves; ++c) {
    const bool generated = in.peek().has_point;
    const std::vector<double>& ch = in.take(2, "a p-y curve line");
    PyCurve curve;
    curve.generated = generated;
    if (generated) {
      curve.depth = ch[0];
    } else {
      curve.station = static_cast<int>(std::lround(ch[0]));
    }
    const int points = count_of(in, ch[1], "p-y points");
    for (int k = 0; k < points; ++k) {
      const std::vector<double>& pt = in.take(2, "a p-y point");
      curve.y.push_back(pt[0]);
      curve.p.push_back(pt[1]);
    }
    p.curves.push_back(std::move(curve));
  }
}

void read_supports(Reader& in, std::vector<SupportRow>& rows, std::vector<WaleRow>& wales,
                   const char* what) {
  const int n = count_of(in, in.take(1, what)[0], what);
  if (n == 0) return;
  for (int k = 0; k < n; ++k) {
    const std::vector<double>& v = in.take(10, "a support line");
    rows.push_back({static_cast<int>(v[0]), static_cast<int>(v[1]), v[2], v[3], v[4], v[5], v[6],
                    v[7], v[8], v[9]});
  }
  const int nwale = count_of(in, in.take(1, "the wale count")[0], "wales");
  if (nwale <= 0) return;
  for (int k = 0; k < n; ++k) {
    const std::vector<double>& v = in.take(5, "a wale line");
    wales.push_back({static_cast<int>(v[0]), static_cast<int>(v[1]), v[2], v[3], v[4]});
  }
}

// The results block: "stage lines IUNIT"; the station lines follow only
// when the problem's results were printed.
void read_results(Reader& in, PlotProblem& p) {
  const std::vector<double>& h = in.take(3, "a results block (stage, station lines, unit system)");
  if (h.size() != 3) in.fail("expected a results block (stage, station lines, unit system)");
  p.closed = true;
  p.stage = static_cast<int>(h[0]);
  const int n = count_of(in, h[1], "station lines");
  p.iunit = static_cast<int>(h[2]);
  if (n == 0 || in.peek().v.size() != 7) return;
  p.results = true;
  for (int j = 0; j < n; ++j) {
    const std::vector<double>& v = in.take(7, "a station line");
    if (v.size() != 7) in.fail("expected a station line (7 numbers)");
    p.stations.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6]});
  }
  read_supports(in, p.ties, p.tie_wales, "the tie-back count");
  read_supports(in, p.struts, p.strut_wales, "the strut count");
}

}  // namespace

PlotData read_plot_data(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw PlotDataError("cannot read the plot-data file " + path);
  std::vector<Line> lines;
  for (std::string text; std::getline(file, text);) lines.push_back(split(text));
  Reader in(path, std::move(lines));
  PlotData data;
  while (!in.done()) {
    PlotProblem p;
    read_pressure(in, p);
    read_py(in, p);
    if (!in.done()) read_results(in, p);
    data.problems.push_back(std::move(p));
  }
  return data;
}

}  // namespace korven::cli
