/*
 * Keeps each wall kind as classic records in English and in SI units, and turns the chosen one
 * into a commented named TOML file. template_toml reads the records with read_classic into a Deck,
 * converts it with to_named, writes it with write_toml and puts a short header in front. The
 * generated keys, units and comments therefore come from the same field table as any other named
 * input. An unknown kind is refused with std::invalid_argument.
 */
#include "model/templates.h"

#include <stdexcept>

#include "model/deck.h"
#include "model/named.h"
#include "model/toml_io.h"

namespace korven::model {
namespace {

// Each template as the classic records it stands for: the named file is
// written from them through the field table, so its keys, units and
// comments are those of every other named input.
struct Template {
  const char* kind;     // the name `korven new` takes
  const char* what;     // what it is, for the header and the help
  // template_records returns this text when its si flag is false and the next one when it is true.
  // template_toml hands that text unchanged to read_classic.
  const char* english;  // the classic records in English units
  const char* si;       // the classic records in SI units
};

// Kinds must be distinct, because template_records takes the first match while template_toml's
// description loop keeps the last. Each English and SI pair describes walls of their own size
// rather than unit conversions of each other: the cantilever is 25 ft (7.62 m) in one and 7.5 m in
// the other. The order here is the order template_kinds reports.
const Template kTemplates[] = {
    {"cantilever", "a cantilever sheet-pile wall",
     R"(CANTILEVER SHEET-PILE WALL, 25 FT, 10 FT EXCAVATION
1 0 1 1 0 2 2 0 0 0 0 0 0 0 0
50 6.0 6.0 0.0001 300.0 12.0 300.0 100 0 0 0
0.0 25.0 1
0 0 6 0
PZ27 SHEET PILE
18.0 0.0 18.0 12.0 0.0 0.0 0.375 0.375
0.0 0.0 0.0 184.2 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0
0 0 0.0 0 0 0 1 2 0
PZ27
0 0
0
0
120.0 12.0 12.0 96.0 144.0 1.0 0 0.0 0.0
1.736 0.0 0.0 0.0 0.0 0.0
0
2 1 0
4 0.0 96.0
0.066 0.0 32.0 0.0 90.0 0.0
0.066 0.0 32.0 0.0 90.0 0.0
4 96.0 480.0
0.072 0.0 34.0 0.0 60.0 0.0
0.072 0.0 34.0 0.0 60.0 0.0
0
)",
     R"(CANTILEVER SHEET-PILE WALL, 7.5 M, 3.5 M EXCAVATION
2 0 1 1 0 2 2 0 0 0 0 0 0 0 0
50 0.15 0.15 0.00001 7.5 1.0 7.5 100 0 0 0
0.0 7.5 1
0 0 6 0
AZ18 SHEET PILE
630.0 0.0 630.0 380.0 0.0 0.0 9.5 9.5
0.0 0.0 0.0 342000000.0 0.0 0.0 0.0 0.0 210000000.0 0.0 0.0 0
0 0 0.0 0 0 0 1 1 0
AZ18
0 0
0
0
3.5 1.0 1.0 2.5 4.0 1.0 0 0.0 0.0
10.0 0.0 0.0 0.0 0.0 0.0
0
2 1 0
4 0.0 2.5
18.0 0.0 32.0 0.0 24000.0 0.0
18.0 0.0 32.0 0.0 24000.0 0.0
4 2.5 12.0
19.5 0.0 34.0 0.0 16000.0 0.0
19.5 0.0 34.0 0.0 16000.0 0.0
0
)"},
    {"anchored", "an anchored sheet-pile wall with one tie back",
     R"(ANCHORED SHEET-PILE WALL, 35 FT, 20 FT EXCAVATION, ONE TIE BACK
1 0 1 1 0 3 2 0 0 0 1 0 1 0 0
70 6.0 6.0 0.0001 420.0 12.0 420.0 100 0 0 0
0.0 35.0 1
0 0 6 0
PZ27 SHEET PILE
18.0 0.0 18.0 12.0 0.0 0.0 0.375 0.375
0.0 0.0 0.0 184.2 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0
0 0 0.0 0 0 0 1 2 0
PZ27
0 0
0
0
5.0 1.5 29000000.0 20.0 15.0 8.0 30000.0
0
240.0 12.0 12.0 120.0 264.0 1.0 0 0.0 0.0
1.736 0.0 0.0 0.0 0.0 0.0
0
2 1 0
4 0.0 120.0
0.066 0.0 32.0 0.0 90.0 0.0
0.066 0.0 32.0 0.0 90.0 0.0
4 120.0 600.0
0.072 0.0 35.0 0.0 60.0 0.0
0.072 0.0 35.0 0.0 60.0 0.0
0
)",
     R"(ANCHORED SHEET-PILE WALL, 11 M, 6 M EXCAVATION, ONE TIE BACK
2 0 1 1 0 3 2 0 0 0 1 0 1 0 0
55 0.2 0.15 0.00001 11.0 1.0 11.0 100 0 0 0
0.0 11.0 1
0 0 6 0
AZ26 SHEET PILE
630.0 0.0 630.0 427.0 0.0 0.0 13.0 12.2
0.0 0.0 0.0 559200000.0 0.0 0.0 0.0 0.0 210000000.0 0.0 0.0 0
0 0 0.0 0 0 0 1 1 0
AZ26
0 0
0
0
1.5 0.001 200000000.0 6.0 15.0 2.5 130.0
0
6.0 1.0 1.0 3.0 7.0 1.0 0 0.0 0.0
10.0 0.0 0.0 0.0 0.0 0.0
0
2 1 0
4 0.0 3.0
18.0 0.0 32.0 0.0 24000.0 0.0
18.0 0.0 32.0 0.0 24000.0 0.0
4 3.0 15.0
19.5 0.0 35.0 0.0 16000.0 0.0
19.5 0.0 35.0 0.0 16000.0 0.0
0
)"},
    {"braced", "a braced sheet-pile wall with two levels of struts",
     R"(BRACED SHEET-PILE WALL, 40 FT, 24 FT EXCAVATION, TWO LEVELS OF STRUTS
1 0 1 1 0 6 2 0 0 0 0 0 1 0 2
80 6.0 6.0 0.0001 480.0 12.0 480.0 100 0 0 0
0.0 40.0 1
0 0 6 0
PZ27 SHEET PILE
18.0 0.0 18.0 12.0 0.0 0.0 0.375 0.375
0.0 0.0 0.0 184.2 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0
0 0 0.0 0 0 0 1 2 0
PZ27
0 0
0
0
4.0 20.0 29000000.0 30.0 0.0 15.0
14.0 20.0 29000000.0 30.0 0.0 15.0
0
288.0 12.0 12.0 120.0 300.0 1.0 0 0.0 0.0
1.736 0.0 0.0 0.0 0.0 0.0
0
2 1 0
4 0.0 120.0
0.066 0.0 32.0 0.0 90.0 0.0
0.066 0.0 32.0 0.0 90.0 0.0
4 120.0 600.0
0.072 0.0 35.0 0.0 60.0 0.0
0.072 0.0 35.0 0.0 60.0 0.0
0
)",
     R"(BRACED SHEET-PILE WALL, 12 M, 7 M EXCAVATION, TWO LEVELS OF STRUTS
2 0 1 1 0 6 2 0 0 0 0 0 1 0 2
60 0.2 0.15 0.00001 12.0 1.0 12.0 100 0 0 0
0.0 12.0 1
0 0 6 0
AZ26 SHEET PILE
630.0 0.0 630.0 427.0 0.0 0.0 13.0 12.2
0.0 0.0 0.0 559200000.0 0.0 0.0 0.0 0.0 210000000.0 0.0 0.0 0
0 0 0.0 0 0 0 1 1 0
AZ26
0 0
0
0
1.2 0.013 200000000.0 9.0 0.0 4.5
4.4 0.013 200000000.0 9.0 0.0 4.5
0
7.0 1.0 1.0 3.0 7.4 1.0 0 0.0 0.0
10.0 0.0 0.0 0.0 0.0 0.0
0
2 1 0
4 0.0 3.0
18.0 0.0 32.0 0.0 24000.0 0.0
18.0 0.0 32.0 0.0 24000.0 0.0
4 3.0 15.0
19.5 0.0 35.0 0.0 16000.0 0.0
19.5 0.0 35.0 0.0 16000.0 0.0
0
)"},
    {"soldier-pile", "a soldier-pile wall with one tie back",
     R"(SOLDIER-PILE WALL, HP14X89 AT 8 FT, 30 FT, 15 FT EXCAVATION, TIE BACK
1 0 1 1 0 3 2 0 0 0 1 0 1 0 0
60 6.0 6.0 0.0001 180.0 96.0 360.0 100 0 0 0
0.0 30.0 1
0 0 5 0
HP14X89 SOLDIER PILE
14.7 0.0 14.7 13.8 0.0 0.0 0.615 0.615
0.0 0.0 0.0 904.0 0.0 0.0 0.0 0.0 29000000.0 0.0 0.0 0
3 0 0.0 0 0 0 0 0 0
HP14X89
0 0
0
0
5.0 1.5 29000000.0 20.0 15.0 8.0 40000.0
0
180.0 96.0 14.7 120.0 204.0 1.0 0 0.0 0.0
1.736 0.0 0.0 0.0 0.0 0.0
0
2 1 0
4 0.0 120.0
0.066 0.0 32.0 0.0 90.0 0.0
0.066 0.0 32.0 0.0 90.0 0.0
4 120.0 600.0
0.072 0.0 35.0 0.0 60.0 0.0
0.072 0.0 35.0 0.0 60.0 0.0
0
)",
     R"(SOLDIER-PILE WALL, HP360X152 AT 2.4 M, 10 M, 5 M EXCAVATION, TIE BACK
2 0 1 1 0 3 2 0 0 0 1 0 1 0 0
50 0.2 0.15 0.00001 5.0 2.4 10.0 100 0 0 0
0.0 10.0 1
0 0 5 0
HP360X152 SOLDIER PILE
376.0 0.0 376.0 356.0 0.0 0.0 17.9 17.9
0.0 0.0 0.0 437000000.0 0.0 0.0 0.0 0.0 200000000.0 0.0 0.0 0
3 0 0.0 0 0 0 0 0 0
HP360X152
0 0
0
0
1.5 0.001 200000000.0 6.0 15.0 2.4 180.0
0
5.0 2.4 0.376 3.0 5.6 1.0 0 0.0 0.0
10.0 0.0 0.0 0.0 0.0 0.0
0
2 1 0
4 0.0 3.0
18.0 0.0 32.0 0.0 24000.0 0.0
18.0 0.0 32.0 0.0 24000.0 0.0
4 3.0 15.0
19.5 0.0 35.0 0.0 16000.0 0.0
19.5 0.0 35.0 0.0 16000.0 0.0
0
)"},
};

}  // namespace

// One kind per entry, in table order; an entry added to kTemplates shows up here with no other
// change.
std::vector<std::string> template_kinds() {
  std::vector<std::string> out;
  for (const Template& t : kTemplates) out.push_back(t.kind);
  return out;
}

// An exact, case-sensitive match on kind, found by linear search; the chosen const char* text is
// copied into the returned string.
std::string template_records(const std::string& kind, bool si) {
  for (const Template& t : kTemplates) {
    if (kind == t.kind) return si ? t.si : t.english;
  }
  // Reached only when no entry matches, for instance with an empty kind.
  throw std::invalid_argument("no template \"" + kind + "\"");
}

std::string template_toml(const std::string& kind, bool si) {
  // Stays empty for an unknown kind, but that kind throws in template_records before the header is
  // built.
  const char* what = "";
  for (const Template& t : kTemplates) {
    if (kind == t.kind) what = t.what;
  }
  // read_classic parses the chosen records into a Deck, and to_named turns it into the tree that
  // write_toml writes with its key comments.
  const Deck deck = read_classic(template_records(kind, si));
  // Every header line starts with "#", so the TOML reader skips it. For "anchored" with si true,
  // the first line reads "# korven: an anchored sheet-pile wall with one tie back, in SI units."
  std::string head =
      std::string("# korven: ") + what + (si ? ", in SI units" : ", in English units") +
      ".\n"
      "# Every value is in the unit named in its comment; a text with a unit is\n"
      "# taken too (\"30 ft\", \"9.5 m\", \"120 pcf\", \"18 kN/m3\"). Lists of tables\n"
      "# ([[soil.layer]], [[tie_back]], ...) hold one entry per item.\n"
      "#   korven check FILE       what korven understands, and values that look wrong\n"
      "#   korven run FILE         the analysis\n"
      "#   korven reference        every record and key, with units and options\n\n";
  return head + write_toml(to_named(deck));
}

}  // namespace korven::model
