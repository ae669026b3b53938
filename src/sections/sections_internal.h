// Pieces of the cross-section step shared by its files.
#pragma once

#include <string>
#include <string_view>

#include "engine/files.h"
#include "report/units.h"

namespace korven {
struct Store;

// Elastic section records and echo.
void read_elastic_section(Store& store, int i);
void echo_elastic_section(Store& store, int i);
void write_properties(Store& store);

// Nonlinear section records and echo.
void read_nonlinear_section(Store& store, int i);
void echo_nonlinear_section(Store& store, int i);

// User-defined and generated moment-curvature tables.
void read_ei_tables(Store& store);

// The line forms of the section echo. Every line opens with 5 blanks and a
// 23-character label; the value is written by the real field writer.
class EchoLines {
 public:
  EchoLines(OutFile& out, const UnitLabels& units) : out_(out), u_(units) {}

  void value(std::string_view label, double x);                // value, then UDIM2
  void modulus(std::string_view label, double x);              // value, then the stress unit
  void area(std::string_view label, double x);                 // value, then ULEN2**2
  void force(std::string_view label, double x);                // value, then UFORS3
  void count(std::string_view label, int n);                   // integer field, end of line
  void plain(std::string_view label, double x);                // value, end of line
  void choice(std::string_view label, std::string_view text);  // 5 blanks and the text
  void type(std::string_view text);                            // CROSS SECTION TYPE line
  // Tapered two-column lines: top value and bottom value.
  void value2(std::string_view label, double top, double bot);
  void modulus2(double top, double bot);

 private:
  std::string head(std::string_view label, double x) const;
  OutFile& out_;
  const UnitLabels& u_;
};

}  // namespace korven
