#include "report/format.h"

namespace korven {

std::string format(std::string_view, const std::vector<Value>&) { return "\n"; }
std::string edit_I(long long, int w, int) { return std::string(w, '*'); }
std::string edit_F(double, int w, int, int) { return std::string(w, '*'); }
std::string edit_E(double, int w, int, int, int, char) { return std::string(w, '*'); }
std::string edit_G(double, int w, int, int) { return std::string(w, '*'); }
std::string edit_L(bool, int w) { return std::string(w, '*'); }
std::string edit_A(std::string_view, int w) { return std::string(w, '*'); }
std::string real_field(int w, int, double) { return std::string(w, '*'); }
std::string free_line(const std::vector<Value>&) { return "\n"; }

}  // namespace korven
