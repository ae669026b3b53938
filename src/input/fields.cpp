/*
 * Describes, as data, the records of one problem in the order their presence texts give. For each
 * record it holds the title, when the record appears, and where it lands in the named input. For
 * each field it holds the positional and named-input names, meaning, type, unit kind, limits,
 * default, options, the list it counts and the field it falls back to. Small builders assemble
 * each FieldDef and RecordDef. problem_records runs once, through record_table's function-local
 * static, and find_record indexes that same vector by name. describe_field, unit_text,
 * unit_kind_name and design_key_table read these tables or map a unit kind to its label and word.
 */
#include "input/fields.h"

#include <limits>
#include <unordered_map>
#include <utility>

#include "engine/station_array.h"
#include "input/control_tables.h"
#include "input/row_tables.h"
#include "input/soil_tables.h"
#include "sections/section_tables.h"
#include "solver/py_table.h"

namespace korven {
namespace {

// Open bound for a field's min and max. A field with no range, or with a range given only in
// words, keeps -kInf..kInf, so its numeric limits exclude nothing. NSTAGE is one example: it has
// range text and no limits.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Builds one FieldDef a step at a time, so that each row of the table
// names only what sets the field apart.
class Make {
 public:
  // Starts from a field with empty range text, open limits, no default (0.0), no options, width 0,
  // and empty counted-list and fallback names. The braced values follow FieldDef's member order,
  // and the setters below overwrite some of them in place.
  Make(const char* classic, const char* name, const char* meaning, FieldType type, UnitKind unit)
      : f_{classic, name, meaning, type, unit, "", -kInf, kInf, false, 0.0, {}, 0, "", ""} {}

  // Allowed values in words, with the limits the named input checks.
  Make& range(const char* text, double lo = -kInf, double hi = kInf) {
    // Text and limits are set together, so a later call replaces all three. count() sets 0..most;
    // NWSEC then calls range("1 to 100", 1, 100), which raises the minimum to 1 and keeps the
    // counted list that count() set.
    f_.range = text;
    f_.min = lo;
    f_.max = hi;
    return *this;
  }
  Make& by_default(double value) {
    // The flag is set beside the value so that a default of 0.0 can be told apart from no default
    // at all. For example, on XSTOP1 DIN defaults to 0 while DEQ has no default.
    f_.has_default = true;
    f_.default_value = value;
    return *this;
  }
  Make& options(std::vector<FieldOption> options) {
    // Each option pairs a code with its named-input word and its meaning, as in off_on's {0,
    // "off", ...}. The vector is moved in, not copied.
    f_.options = std::move(options);
    return *this;
  }
  Make& width(int w) {
    // The width of a text field in characters: 70 for TITLE and 80 for the section names. text()
    // is the only caller in this file.
    f_.width = w;
    return *this;
  }
  Make& counts(const char* list) {
    // count_of holds the place path of the list whose length this field gives, such as
    // "py_curve[].points". count() sets it; NPTS sets it directly because its range starts at 2,
    // not 0.
    f_.count_of = list;
    return *this;
  }
  Make& falls_back_to(const char* name) {
    // Records the named-input field this one falls back to. Only layer_values sets it, linking
    // each bottom value of a layer to the matching top name, e.g. unit_weight_bottom to
    // unit_weight.
    f_.fallback = name;
    return *this;
  }
  // Implicit, so that a row of the table reads as a list of fields.
  operator FieldDef() const { return f_; }

 private:
  // The field under construction. Each setter edits it and returns *this so that calls chain; the
  // conversion operator then hands out a FieldDef built from it.
  FieldDef f_;
};

// The unit kind defaults to None, so plain integers such as ISECT, KSPTYP or KEISET carry no unit
// label or unit word beyond "number".
Make integer(const char* classic, const char* name, const char* meaning,
             UnitKind unit = UnitKind::None) {
  return Make(classic, name, meaning, FieldType::Int, unit);
}

// Unlike integer(), the unit kind must always be given, even when it is UnitKind::None for ratios,
// strains and factors such as PMULT or FUFY.
Make real(const char* classic, const char* name, const char* meaning, UnitKind unit) {
  return Make(classic, name, meaning, FieldType::Real, unit);
}

// The width is applied through the same builder chain. text_line() wraps the result as the single
// field of a whole-line record.
Make text(const char* classic, const char* name, const char* meaning, int width) {
  return Make(classic, name, meaning, FieldType::Text, UnitKind::None).width(width);
}

// A value that the engine reads and never uses. In a tuple record it keeps
// a name, since the list of the named input is positional.
Make unused_int(const char* name = "") {
  // Unused fields have no classic name, so describe_field shows only their position and "not
  // used". The named-input name stays empty unless given, as in the tuple records ("unused_1").
  return Make("", name, "not used", FieldType::Int, UnitKind::None);
}
Make unused_real(const char* name = "") {
  return Make("", name, "not used", FieldType::Real, UnitKind::None);
}

// The length of a list of the named input, at most the size of the table
// that holds the list (`words` says the same: "0 to 20").
Make count(const char* classic, const char* name, const char* meaning, const char* list, int most,
           const char* words) {
  // Counts are Int fields of UnitKind::Count whose limits run from 0 to the size of the table
  // holding the list. With kMaxSpecPoints = 20, NSPEC gets min 0, max 20 and the counted list
  // "specified".
  return integer(classic, name, meaning, UnitKind::Count).range(words, 0.0, most).counts(list);
}

// A switch whose two values are off and on.
std::vector<FieldOption> off_on(const char* off, const char* on) {
  // Used for KADJ, KSH, KAUXB, KPYMF and KWATER; the two texts say what each state does for that
  // field.
  return {{0, "off", off}, {1, "on", on}};
}

RecordDef record(const char* name, const char* title, const char* presence, const char* place,
                 std::vector<FieldDef> fields) {
  // A record of separate values: both flags are false, so it is neither a whole-line text record
  // nor a positional tuple.
  return RecordDef{name, title, presence, place, false, false, std::move(fields)};
}

RecordDef tuple(const char* name, const char* title, const char* presence, const char* place,
                std::vector<FieldDef> fields) {
  // Only this builder sets the second flag. It is used for the repeated point-like records:
  // REBARPT, STRANDPT, AUXAVAL, AUXBVAL, UEIPOINT, GEIPOINT, WALEREC, PYMODROW, EPPOINT and
  // PYPOINT.
  return RecordDef{name, title, presence, place, false, true, std::move(fields)};
}

RecordDef text_line(const char* name, const char* title, const char* presence, const char* place,
                    FieldDef field) {
  // The first flag marks a record read as one line of text, holding exactly the one field given.
  // TITLE, XSNAME, XSCATNAME and NLSTEELNAME are built this way.
  return RecordDef{name, title, presence, place, true, false, {std::move(field)}};
}

// AISC shape codes; any other code is a generic AISC section, a tube or a
// pipe when above 11.
std::vector<FieldOption> aisc_shapes() {
  // Shared by KAISC on XSCAT and KAISCN on NLMAT, so both read the same codes. Codes 4 to 10 have
  // no entry here.
  return {{0, "w", "W shape"},   {1, "m", "M shape"},     {2, "s", "S shape"},
          {3, "hp", "HP shape"}, {11, "hss", "HSS tube"}, {12, "pipe", "pipe"}};
}

std::vector<FieldOption> row_kinds() {
  // The two KROW kinds used by LOADROW and RESTRAINT, where KROW defaults to 1, a row standing
  // alone.
  return {{1, "single", "the row stands alone"},
          {2, "continued", "the values vary linearly from this row's station to the next row's"}};
}

// Builds the whole table afresh on each call; record_table calls it once and keeps the result.
std::vector<RecordDef> problem_records() {
  using U = UnitKind;
  // Records are appended in the order their presence texts describe, each after the record its
  // text names.
  std::vector<RecordDef> t;

  // The problem's opening records.
  t.push_back(text_line("TITLE", "title of the problem", "once per problem, first", "",
                        text("TITLE", "title", "title of the problem", 70)));
  // CONTROL's counts size the repeated records that follow, such as NSPEC SPECDEF records, NWSEC
  // WALLSEC records and NXSEC cross sections. Each count is bounded by the constant of the table
  // that holds its list; NSTAGE, NWALE and the switches are plain integers instead.
  t.push_back(record(
      "CONTROL", "unit system, counts and options of the problem", "once per problem, after TITLE",
      "",
      {
          integer("IUNIT", "units", "unit system", U::Switch)
              .range("1 or 2", 1, 2)
              .options({{1, "english", "inches, feet, pounds"},
                        {2, "si", "metres, millimetres for sections, kilonewtons"}}),
          count("NSPEC", "specified_count", "number of specified deflections and slopes",
                "specified", kMaxSpecPoints, "0 to 20"),
          // A wall without sections has no flexural rigidity: the run ends.
          count("NWSEC", "wall_section_count", "number of wall sections", "wall_section",
                kMaxWallSections, "1 to 100")
              .range("1 to 100", 1, kMaxWallSections),
          count("NXSEC", "cross_section_count", "number of cross sections", "cross_section",
                kMaxSections, "0 to 100"),
          count("NPYMF", "py_modification_count", "number of p-y modification factors",
                "py_modification.rows", kMaxPyModRows, "0 to 50"),
          integer("KEP", "earth_pressure", "earth-pressure option", U::Switch)
              .range("0 to 6", 0, 6)
              .options({
                  {0, "none", "no earth pressure on the wall from the soil"},
                  {1, "specified", "active pressure given point by point"},
                  {2, "triangular", "generated pressure at the depth steps"},
                  {3, "fhwa", "apparent diagram for anchored walls after FHWA"},
                  {4, "soil-movement",
                   "generated below ZWIDTH, soil springs on the retained side above it"},
                  {5, "uniform-clay", "apparent diagram for anchored walls in a uniform clay"},
                  {6, "terzaghi-peck", "apparent diagram for anchored walls after Terzaghi-Peck"},
              }),
          integer("KPYGEN", "py_curves", "p-y curve option", U::Switch)
              .options({{0, "user", "p-y curves given in the input (any value but 2)"},
                        {2, "generated", "p-y curves generated from the soil layers"}}),
          count("NUPY", "py_curve_count", "number of user p-y curves", "py_curve", kMaxPyCurves,
                "0 to 200"),
          integer("NSTAGE", "stages", "number of construction stages", U::Count)
              .range("0 or 1 no staging, 2 or more a staged analysis")
              .by_default(0),
          count("NEISET", "ei_set_count", "number of user-defined EI sets", "ei_set", kMaxEiSets,
                "0 to 20"),
          count("NTIE", "tie_back_count", "number of tie backs", "tie_back", kMaxSupports,
                "0 to 20"),
          integer("KHINGE", "hinges", "hinge model at the supports", U::Switch)
              .options({{0, "none", "no hinges (any value but 1)"},
                        {1, "below-top-support",
                         "zero wall moment at every tie back and strut except the top one"}})
              .by_default(0),
          integer("NWALE", "wales", "number of wales", U::Count)
              .range("0 or more", 0)
              .by_default(0),
          integer("KWALE", "wale_span", "wale span model", U::Switch)
              .options({{0, "continuous", "wales continuous over their supports (any value but 1)"},
                        {1, "simple", "wales simply supported between their supports"}})
              .by_default(0),
          count("NSTRUT", "strut_count", "number of struts and rakers", "strut", kMaxSupports,
                "0 to 20"),
      }));
  // WALL's eleven values include two unused ones in ninth and tenth place, matching KWALL9 and
  // KWALL10 in ControlTables, so KADJ is the eleventh. KIT gets an upper limit but no lower one,
  // because its range text gives negative values a meaning.
  t.push_back(record(
      "WALL", "wall geometry and iteration control", "once per problem, after CONTROL", "wall",
      {
          integer("NINC", "increments", "number of increments along the wall", U::Count)
              .range("1 to 409", 1, kMaxIncrements),
          real("DX", "increment_length", "increment length", U::Length).range("greater than 0", 0),
          real("DEFMAX", "deflection_limit", "maximum allowable deflection", U::Length),
          real("TOLDEF", "tolerance", "deflection closure tolerance", U::Length)
              .range("greater than 0 when the wall is iterated"),
          real("ZWIDTH", "width_change_depth", "depth where the wall width changes from WA to WP",
               U::Length),
          real("WREF", "reference_width", "reference width of the station loads", U::Length),
          real("HWALL", "height", "height of the wall", U::Length),
          integer("KIT", "iteration_limit", "iteration limit", U::Count)
              .range("at most 9999; 0 no iteration echo; negative ends the run", -kInf,
                     kMaxIterations),
          unused_int(),
          unused_int(),
          integer("KADJ", "width_adjustment", "flexural rigidity scaled by WA/DSEC", U::Switch)
              .options(off_on("rigidity as given", "rigidity scaled by WA/DSEC after each solve"))
              .by_default(0),
      }));
  // STA may be -1 and has no upper limit in the table; its order rule (not below the previous
  // point) exists only in words. CASE has no numeric limit because its option texts map values
  // outside 1..3 to a kind.
  t.push_back(
      record("SPECDEF", "specified deflection or slope at a station", "NSPEC times, after WALL",
             "specified[]",
             {
                 integer("CASE", "kind", "what is specified", U::Switch)
                     .options({{1, "deflection", "deflection specified (also 0 or negative)"},
                               {2, "slope", "slope specified"},
                               {3, "both", "deflection and slope specified (also above 3)"}}),
                 integer("STA", "station", "station of the point", U::Station)
                     .range("-1 or more, not below the previous point's", -1),
                 real("YSPEC", "deflection", "specified deflection", U::Length).by_default(0.0),
                 real("SSPEC", "slope", "specified slope", U::Slope).by_default(0.0),
             }));
  // WALLSEC depths use UnitKind::Depth, feet in English units, while WALL lengths use inches.
  // ISECT's upper limit NXSEC comes from another record, so only its minimum 1 is numeric.
  t.push_back(record(
      "WALLSEC", "cross section of a stretch of the wall", "NWSEC times, after the SPECDEF records",
      "wall_section[]",
      {
          real("XTOP", "top", "depth of the top of the wall section", U::Depth),
          real("XBOT", "bottom", "depth of the bottom of the wall section", U::Depth),
          integer("ISECT", "cross_section", "number of its cross section").range("1 to NXSEC", 1),
      }));

  // Cross sections: the head, then the elastic or the nonlinear records.
  t.push_back(
      record("XSHEAD", "shape and model of a cross section",
             "NXSEC times (once per cross section), after the WALLSEC records", "cross_section[]",
             {
                 unused_int(),
                 unused_int(),
                 integer("KSHAPE", "shape", "shape of an elastic section", U::Switch)
                     .range("0 to 6", 0, 6)
                     .options({{0, "general", "general section"},
                               {1, "circular-pipe", "circular pipe"},
                               {2, "rectangular-pipe", "rectangular pipe"},
                               {3, "i-section", "I section"},
                               {4, "h-section", "H section"},
                               {5, "aisc", "AISC rolled section"},
                               {6, "sheet-piling", "sheet piling"}})
                     .by_default(0),
                 integer("KNONL", "model", "section model", U::Switch)
                     .options({{0, "elastic", "constant E and I"},
                               {1, "nonlinear", "moment-curvature table (any value but 0)"}})
                     .by_default(0),
             }));
  // XSNAME follows XSHEAD for every cross section, whichever model KNONL picks. After it the
  // elastic records (XSTOP1 onwards) and the nonlinear records (NLPROPS onwards) part ways.
  t.push_back(text_line("XSNAME", "name of a cross section", "once per cross section, after XSHEAD",
                        "cross_section[]",
                        text("XSNAME", "name", "name of the cross section", 80)));
  // One builder serves both ends of a tapered elastic section. The named-input names are the same
  // for top and bottom; only the classic names (a trailing B) and the record's place
  // (cross_section[] or cross_section[].bottom) tell them apart. DEQ or DEQB is the only value
  // without a default.
  const auto end_dimensions = [](bool top) -> std::vector<FieldDef> {
    return {
        real(top ? "DEQ" : "DEQB", "equivalent_diameter",
             "equivalent diameter (external for a pipe)", U::SectionLength),
        real(top ? "DIN" : "DINB", "internal_diameter", "internal diameter", U::SectionLength)
            .by_default(0.0),
        real(top ? "BEXT" : "BEXTB", "external_width", "external width", U::SectionLength)
            .by_default(0.0),
        real(top ? "HEXT" : "HEXTB", "external_depth", "external depth", U::SectionLength)
            .by_default(0.0),
        real(top ? "BINT" : "BINTB", "internal_width", "internal width", U::SectionLength)
            .by_default(0.0),
        real(top ? "HINT" : "HINTB", "internal_depth", "internal depth", U::SectionLength)
            .by_default(0.0),
        real(top ? "TFL" : "TFLB", "flange_thickness", "flange thickness", U::SectionLength)
            .by_default(0.0),
        real(top ? "TWEB" : "TWEBB", "web_thickness", "web thickness", U::SectionLength)
            .by_default(0.0),
    };
  };
  const auto end_stiffness = [](bool top) -> std::vector<FieldDef> {
    // Of the eleven values here only the fourth (XINER) and the ninth (YMOD) are used. Neither has
    // a default, unlike the dimensions beside DEQ.
    std::vector<FieldDef> f = {
        unused_real(),
        unused_real(),
        unused_real(),
        real(top ? "XINER" : "XINERB", "moment_of_inertia", "moment of inertia", U::Inertia),
        unused_real(),
        unused_real(),
        unused_real(),
        unused_real(),
        real(top ? "YMOD" : "YMODB", "young_modulus", "Young's modulus", U::Modulus),
        unused_real(),
        unused_real(),
    };
    if (top) {
      // Only the top end gets KTAPER, so XSTOP2 has twelve fields and XSBOT2 eleven. Its value
      // decides whether XSBOT1 and XSBOT2 are read.
      f.push_back(
          integer("KTAPER", "tapered", "tapered section with its own bottom values", U::Switch)
              .options({{0, "uniform", "the bottom takes the top values"},
                        {1, "tapered", "bottom values follow (any value above 0)"}})
              .by_default(0));
    }
    return f;
  };
  // The elastic path runs XSTOP1, XSTOP2, then XSBOT1 and XSBOT2 when KTAPER > 0, and finally
  // XSCAT and XSCATNAME.
  t.push_back(record("XSTOP1", "dimensions at the top of an elastic section",
                     "for an elastic section (KNONL = 0), after XSNAME", "cross_section[]",
                     end_dimensions(true)));
  t.push_back(record("XSTOP2", "stiffness at the top of an elastic section",
                     "for an elastic section (KNONL = 0), after XSTOP1", "cross_section[]",
                     end_stiffness(true)));
  t.push_back(record("XSBOT1", "dimensions at the bottom of a tapered section",
                     "for an elastic section with KTAPER > 0, after XSTOP2",
                     "cross_section[].bottom", end_dimensions(false)));
  t.push_back(record("XSBOT2", "stiffness at the bottom of a tapered section",
                     "for an elastic section with KTAPER > 0, after XSBOT1",
                     "cross_section[].bottom", end_stiffness(false)));
  // Holds the catalogue codes of both AISC sections and sheet piles. KSPTYP's codes depend on
  // KSPSRC, so they appear only as range text, with no numeric limits and no options.
  t.push_back(
      record("XSCAT", "catalogue codes of an elastic section",
             "for an elastic section (KNONL = 0), after XSTOP2 or XSBOT2", "cross_section[]",
             {
                 integer("KAISC", "aisc_shape", "AISC shape code", U::Switch)
                     .options(aisc_shapes())
                     .by_default(0),
                 unused_int(),
                 real("TPIPE", "pipe_thickness", "wall thickness of an AISC tube or pipe",
                      U::SectionLength)
                     .by_default(0.0),
                 integer("KDIAM", "diameter_kind", "what DEQ of an AISC section is", U::Switch)
                     .options({{0, "equivalent", "DEQ is the equivalent diameter"},
                               {1, "external", "DEQ is the external diameter (any value but 0)"}})
                     .by_default(0),
                 unused_int(),
                 unused_int(),
                 integer("KSPSRC", "sheet_pile_source", "source of a sheet pile", U::Switch)
                     .options({{0, "uss", "USS"},
                               {1, "nucor", "NUCOR"},
                               {2, "user", "user defined (any value above 1)"}})
                     .by_default(0),
                 integer("KSPTYP", "sheet_pile_type", "sheet-pile type code of its source")
                     .range("NUCOR: 0 NZ, 1 AZ, 2 PZ, 3 SCZ/SKZ, 4 AS/PS, 5 SKL/SKS, 6 U_PILES; "
                            "user: 0 FLAT, 1 Z, 2 PAN, 3 U")
                     .by_default(0),
                 unused_int(),
             }));
  t.push_back(text_line("XSCATNAME", "catalogue name of an elastic section",
                        "for an elastic section (KNONL = 0), after XSCAT", "cross_section[]",
                        text("XSCATNAME", "catalogue_name",
                             "catalogue name of an AISC section or a sheet pile", 80)));

  // NLPROPS follows the stiffness layout but puts XINER fifth. XINER has an empty named-input name
  // and keeps only its classic name. YMOD, which has no default on XSTOP2, defaults to 0 here.
  t.push_back(record(
      "NLPROPS", "equivalent properties of a nonlinear section",
      "for a nonlinear section (KNONL not 0), after XSNAME", "cross_section[]",
      {
          real("DEQ", "equivalent_diameter", "equivalent diameter (external for a pipe)",
               U::SectionLength),
          unused_real(),
          unused_real(),
          unused_real(),
          real("XINER", "", "moment of inertia, not used for a nonlinear section", U::Inertia),
          unused_real(),
          unused_real(),
          unused_real(),
          real("YMOD", "young_modulus", "Young's modulus", U::Modulus).by_default(0.0),
      }));
  // KNLT, limited to 1..10, is the only NLGEOM value without a default. The ten dimensions after
  // it all default to 0.
  t.push_back(record(
      "NLGEOM", "type and geometry of a nonlinear section",
      "for a nonlinear section, after NLPROPS", "cross_section[]",
      {
          integer("KNLT", "nonlinear_type", "nonlinear section type", U::Switch)
              .range("1 to 10", 1, 10)
              .options({{1, "rectangular-concrete", "rectangular concrete pile"},
                        {2, "round-concrete", "round concrete shaft"},
                        {3, "cased-shaft",
                         "round concrete shaft with casing and embedded steel section"},
                        {4, "round-prestressed", "round prestressed pile"},
                        {5, "square-prestressed", "square prestressed pile"},
                        {6, "octagonal-prestressed", "octagonal prestressed pile"},
                        {7, "steel-pipe", "steel pipe pile"},
                        {8, "steel-ih", "steel I or H pile"},
                        {9, "steel-aisc", "steel AISC pile"},
                        {10, "user-ei", "moment-curvature table of a user-defined EI set"}}),
          real("NBEXT", "external_width", "external width (of the steel section: types 3, 8, 9)",
               U::SectionLength)
              .by_default(0.0),
          real("NHEXT", "external_depth", "external depth (of the steel section: types 3, 8, 9)",
               U::SectionLength)
              .by_default(0.0),
          real("NDEXT", "external_diameter", "external diameter (concrete diameter of type 3)",
               U::SectionLength)
              .by_default(0.0),
          real("NDVOID", "void_diameter", "void diameter", U::SectionLength).by_default(0.0),
          real("NCHAMF", "corner_chamfer", "corner chamfer", U::SectionLength).by_default(0.0),
          real("NTWEB", "web_thickness", "web thickness", U::SectionLength).by_default(0.0),
          real("NTFL", "flange_thickness", "flange thickness", U::SectionLength).by_default(0.0),
          real("NDCAS", "casing_diameter", "casing diameter", U::SectionLength).by_default(0.0),
          real("NTCAS", "casing_thickness", "casing thickness", U::SectionLength).by_default(0.0),
          real("NDSTL", "steel_diameter", "steel pipe diameter", U::SectionLength).by_default(0.0),
      }));
  // KEMB, KIH and KAISCN describe the steel section embedded in a type-3 shaft; NLSTEELNAME then
  // carries its AISC name.
  t.push_back(record(
      "NLMAT", "materials and steel section of a nonlinear section",
      "for a nonlinear section, after NLGEOM", "cross_section[]",
      {
          real("NTSTL", "steel_thickness", "steel pipe thickness", U::SectionLength)
              .by_default(0.0),
          real("FC", "concrete_strength", "concrete compressive strength", U::Pressure)
              .by_default(0.0),
          real("ESCAS", "casing_modulus", "elastic modulus of the casing", U::Modulus)
              .by_default(0.0),
          real("FYCAS", "casing_yield_strength", "yield strength of the casing", U::Pressure)
              .by_default(0.0),
          real("ESSTL", "steel_modulus", "elastic modulus of the steel section", U::Modulus)
              .by_default(0.0),
          real("FYSTL", "steel_yield_strength", "yield strength of the steel section", U::Pressure)
              .by_default(0.0),
          integer("KEMB", "embedded_section", "steel section embedded in a type-3 shaft", U::Switch)
              .options({{0, "none", "no embedded section"},
                        {1, "pipe", "steel pipe"},
                        {2, "ih", "I or H section"},
                        {3, "aisc", "AISC section"}})
              .by_default(0),
          integer("KIH", "steel_shape", "I or H steel section", U::Switch)
              .options({{0, "i", "I section"}, {1, "h", "H section (any value but 0)"}})
              .by_default(0),
          integer("KAISCN", "steel_aisc_shape", "AISC shape code of the steel section", U::Switch)
              .options(aisc_shapes())
              .by_default(0),
          unused_int(),
      }));
  t.push_back(text_line("NLSTEELNAME", "AISC name of the steel section",
                        "for a nonlinear section, after NLMAT", "cross_section[]",
                        text("NLSTEELNAME", "steel_name", "AISC name of the steel section", 80)));
  // NREBAR, the fifth value after one unused value, KRLAY and two more unused ones, sets how many
  // REBARPT tuples follow. Like the other per-section lists it is bounded by kMaxBars.
  t.push_back(record(
      "NLREBAR", "longitudinal bars of a nonlinear section",
      "for a nonlinear section, after NLSTEELNAME", "cross_section[]",
      {
          unused_int(),
          integer("KRLAY", "bar_layout", "layout of the longitudinal bars", U::Switch)
              .options({{0, "circular", "circular layout"},
                        {1, "rectangular", "rectangular layout"},
                        {2, "manual", "each bar placed by its point"}})
              .by_default(0),
          unused_int(),
          unused_int(),
          count("NREBAR", "bar_count", "number of bars", "cross_section[].bars", kMaxBars,
                "0 to 100"),
          real("AREB", "bar_area", "area of one bar", U::SectionArea).by_default(0.0),
          real("DREB", "bar_diameter", "bar diameter", U::SectionLength).by_default(0.0),
          real("COVER", "cover", "cover of the bars", U::SectionLength).by_default(0.0),
          real("ESREB", "bar_modulus", "elastic modulus of the bars", U::Modulus).by_default(0.0),
          real("FYREB", "bar_yield_strength", "yield strength of the bars", U::Pressure)
              .by_default(0.0),
          integer("KCONF", "confinement", "confined section", U::Switch)
              .options({{0, "unconfined", "no confinement"},
                        {1, "confined", "confined by the transverse bars (any value above 0)"}})
              .by_default(0),
      }));
  // NLTRANS sits between NLREBAR and the REBARPT tuples, so a section's bar points are read after
  // its transverse reinforcement.
  t.push_back(record(
      "NLTRANS", "transverse reinforcement of a nonlinear section",
      "for a nonlinear section, after NLREBAR", "cross_section[]",
      {
          integer("KTRT", "transverse_type", "type of the transverse reinforcement", U::Switch)
              .options({{0, "spiral", "spiral"}, {1, "hoop", "hoops"}})
              .by_default(0),
          unused_int(),
          unused_int(),
          integer("NTREB", "transverse_bars", "number of transverse bars", U::Count).by_default(0),
          integer("NLEGY", "legs_y", "number of legs in y", U::Count).by_default(0),
          integer("NLEGZ", "legs_z", "number of legs in z", U::Count).by_default(0),
          real("ATR", "transverse_area", "area of a transverse bar", U::SectionArea)
              .by_default(0.0),
          real("DTR", "transverse_diameter", "diameter of a transverse bar", U::SectionLength)
              .by_default(0.0),
          real("STR", "transverse_spacing", "spacing of the transverse bars", U::SectionLength)
              .by_default(0.0),
          real("FYTR", "transverse_yield_strength", "yield strength of the transverse bars",
               U::Pressure)
              .by_default(0.0),
      }));
  // One layout for a bar and for a strand: an unused first value kept as unused_1, then diameter,
  // area and coordinates y and z. None of them has a classic name, so describe_field shows only
  // their position and meaning.
  const auto point = []() -> std::vector<FieldDef> {
    return {
        unused_real("unused_1"),
        real("", "diameter", "diameter", U::SectionLength),
        real("", "area", "area", U::SectionArea),
        real("", "y", "coordinate y", U::SectionLength),
        real("", "z", "coordinate z", U::SectionLength),
    };
  };
  // REBARPT and STRANDPT both take point(), so a bar and a strand are described field for field
  // alike.
  t.push_back(tuple("REBARPT", "one longitudinal bar", "NREBAR times, after NLTRANS",
                    "cross_section[].bars[]", point()));
  // NLSTRAND mirrors NLREBAR: its fifth value NSTRAND, also bounded by kMaxBars, sets how many
  // STRANDPT tuples follow.
  t.push_back(record(
      "NLSTRAND", "prestressing strands of a nonlinear section",
      "for a nonlinear section, after NLTRANS and the REBARPT records", "cross_section[]",
      {
          unused_int(),
          unused_int(),
          integer("KSLAY", "strand_layout", "layout of the strands", U::Switch)
              .options({{0, "circular", "circular layout"},
                        {1, "square", "square layout"},
                        {2, "manual", "each strand placed by its point"}})
              .by_default(0),
          unused_int(),
          count("NSTRAND", "strand_count", "number of strands", "cross_section[].strands", kMaxBars,
                "0 to 100"),
          real("DSTR", "strand_diameter", "strand diameter", U::SectionLength).by_default(0.0),
          real("ASTR", "strand_area", "area of one strand", U::SectionArea).by_default(0.0),
          real("COVERS", "strand_cover", "cover of the strands", U::SectionLength).by_default(0.0),
          real("FUSTR", "strand_strength", "ultimate strength of the strands", U::Pressure)
              .by_default(0.0),
          real("PSTR", "prestress_force", "initial prestressing force", U::Force).by_default(0.0),
          unused_real(),
          unused_real(),
      }));
  t.push_back(tuple("STRANDPT", "one strand", "NSTRAND times, after NLSTRAND",
                    "cross_section[].strands[]", point()));
  // Both auxiliary lists are read and not used: each AUXAVAL or AUXBVAL tuple holds one unused
  // value. NAUXA alone decides how many AUXAVAL follow.
  t.push_back(record("NLAUXA", "first auxiliary list of a nonlinear section",
                     "for a nonlinear section, after NLSTRAND and the STRANDPT records",
                     "cross_section[]",
                     {
                         count("NAUXA", "aux_a_count", "number of AUXAVAL values",
                               "cross_section[].aux_a", kMaxBars, "0 to 100"),
                         unused_int(),
                         unused_int(),
                         unused_real(),
                         unused_real(),
                     }));
  t.push_back(tuple("AUXAVAL", "one value of the first auxiliary list", "NAUXA times, after NLAUXA",
                    "cross_section[].aux_a[]", {unused_real("unused_1")}));
  // KEISET's range 1..NEISET depends on CONTROL, so it carries words but no numeric limit. ESH,
  // ESU and FUFY are strains and a ratio, hence UnitKind::None.
  t.push_back(record(
      "NLOPT", "options of a nonlinear section",
      "for a nonlinear section, after NLAUXA and the AUXAVAL records", "cross_section[]",
      {
          unused_int(),
          unused_int(),
          unused_int(),
          integer("KEISET", "ei_set", "user-defined EI set of a type-10 section")
              .range("1 to NEISET for a type-10 section")
              .by_default(0),
          integer("KDEQ", "diameter_echo", "equivalent-diameter line of a type-9 section",
                  U::Switch)
              .options({{0, "shown", "the equivalent diameter is echoed"},
                        {1, "hidden", "no equivalent-diameter line (any value but 0)"}})
              .by_default(0),
          unused_int(),
          unused_int(),
          unused_real(),
          real("ESH", "hardening_strain", "strain at the start of hardening of the bars", U::None)
              .by_default(0.0),
          real("ESU", "ultimate_strain", "ultimate strain of the bars", U::None).by_default(0.0),
          real("FUFY", "strength_ratio", "ultimate over yield strength of the bars", U::None)
              .by_default(0.0),
      }));
  t.push_back(record(
      "NLHARD", "strain hardening and second auxiliary list of a nonlinear section",
      "for a nonlinear section, after NLOPT", "cross_section[]",
      {
          integer("KSH", "strain_hardening", "strain-hardening model of the bars", U::Switch)
              .options(off_on("no strain hardening", "strain hardening used (any value above 0)"))
              .by_default(0),
          unused_int(),
          count("NAUXB", "aux_b_count", "number of AUXBVAL values", "cross_section[].aux_b",
                kMaxBars, "0 to 100"),
          integer("KAUXB", "aux_b_given", "the AUXBVAL values follow", U::Switch)
              .options(off_on("no AUXBVAL records", "NAUXB AUXBVAL records (any value above 0)"))
              .by_default(0),
          unused_real(),
          unused_real(),
      }));
  // AUXBVAL needs two values from NLHARD. Example: NAUXB = 3 with KAUXB = 0 reads no AUXBVAL
  // record, while NAUXB = 3 with KAUXB = 1 reads three.
  t.push_back(tuple("AUXBVAL", "one value of the second auxiliary list",
                    "NAUXB times, only when NAUXB > 0 and KAUXB > 0, after NLHARD",
                    "cross_section[].aux_b[]", {unused_real("unused_1")}));

  // Moment-curvature tables: the user sets, then one generated table per section.
  t.push_back(record("UEIHEAD", "head of the user-defined EI sets",
                     "once, only when NEISET > 0, after the cross sections", "ei_sets",
                     {unused_int()}));
  // Each user set repeats UEITHRUST, UEICOUNT and its NEIPT UEIPOINT tuples. This NEIPT is bounded
  // by kMaxSetPoints; the generated tables below bound theirs by kMaxCurvePoints.
  t.push_back(record("UEITHRUST", "axial thrust of a user-defined EI set",
                     "NEISET times (once per set), after UEIHEAD or the previous set", "ei_set[]",
                     {real("THRUST", "thrust", "axial thrust of the set", U::Force)}));
  t.push_back(record("UEICOUNT", "number of points of a user-defined EI set",
                     "once per set, after UEITHRUST", "ei_set[]",
                     {
                         unused_int(),
                         count("NEIPT", "point_count", "number of points", "ei_set[].points",
                               kMaxSetPoints, "0 to 100"),
                     }));
  t.push_back(tuple("UEIPOINT", "one point of a user-defined EI set",
                    "NEIPT times per set, after UEICOUNT", "ei_set[].points[]",
                    {
                        real("", "moment", "moment", U::Moment),
                        real("", "curvature", "curvature", U::Curvature),
                    }));
  // One GEIHEAD per cross section is followed, per level, by GEITHRUST, GEICOUNT and its GEIPOINT
  // tuples. NEIPT is a classic name in both UEICOUNT and GEICOUNT; find_record keys on record
  // names, so the repeat does not clash.
  t.push_back(record("GEIHEAD", "head of the generated EI table of a cross section",
                     "NXSEC times (once per cross section), after the user EI sets",
                     "cross_section[].ei_table",
                     {
                         unused_int(),
                         count("NLEV", "level_count", "number of thrust levels",
                               "cross_section[].ei_table.level", kMaxLevels, "0 to 100"),
                     }));
  // THRUST2 has an empty named-input name and a meaning that marks it unused, so only its classic
  // name identifies it.
  t.push_back(record("GEITHRUST", "axial thrust of a level of a generated EI table",
                     "NLEV times per cross section, after GEIHEAD or the previous level",
                     "cross_section[].ei_table.level[]",
                     {
                         real("THRUST1", "thrust", "axial thrust of the level", U::Force),
                         real("THRUST2", "", "second thrust value, not used", U::Force),
                     }));
  t.push_back(
      record("GEICOUNT", "number of points of a level of a generated EI table",
             "once per level, after GEITHRUST", "cross_section[].ei_table.level[]",
             {
                 unused_int(),
                 count("NEIPT", "point_count", "number of points",
                       "cross_section[].ei_table.level[].points", kMaxCurvePoints, "0 to 200"),
             }));
  t.push_back(tuple("GEIPOINT", "one point of a level of a generated EI table",
                    "NEIPT times per level, after GEICOUNT",
                    "cross_section[].ei_table.level[].points[]",
                    {
                        real("", "moment", "moment", U::Moment),
                        real("", "curvature", "curvature", U::Curvature),
                    }));

  // Loads and supports.
  t.push_back(record(
      "LOADCOUNT", "number of load rows", "once per problem, after the EI tables", "",
      {count("NROW", "load_count", "number of load rows", "load", kMaxLoadRows, "0 to 50")}));
  // LOADROW and RESTRAINT share the name KROW but not its position: it is first on a load row and
  // third on a restraint row, after IFROM and ITO. Neither station has limits in the table.
  t.push_back(record(
      "LOADROW", "transverse load, moment and axial load between two stations",
      "NROW times, after LOADCOUNT", "load[]",
      {
          integer("KROW", "continuation", "row alone or continued by the next", U::Switch)
              .options(row_kinds())
              .by_default(1),
          integer("IFROM", "from_station", "first station of the row", U::Station),
          integer("ITO", "to_station", "last station of the row", U::Station),
          real("QLOAD", "transverse_load", "transverse load per station", U::Force).by_default(0.0),
          real("TLOAD", "moment", "concentrated moment", U::Moment).by_default(0.0),
          real("PLOAD", "axial_load", "axial load, compression positive", U::Force).by_default(0.0),
      }));
  // Counting records such as RESTCOUNT, LOADCOUNT and EPCOUNT have an empty place. The list they
  // size is named by count()'s list argument instead, here "restraint".
  t.push_back(record("RESTCOUNT", "number of restraint rows",
                     "once per problem, after the LOADROW records", "",
                     {count("NREST", "restraint_count", "number of restraint rows", "restraint",
                            kMaxRestraintRows, "0 to 20")}));
  t.push_back(record(
      "RESTRAINT", "transverse and rotational restraint between two stations",
      "NREST times, after RESTCOUNT", "restraint[]",
      {
          integer("IFROM", "from_station", "first station of the row", U::Station),
          integer("ITO", "to_station", "last station of the row", U::Station),
          integer("KROW", "continuation", "row alone or continued by the next", U::Switch)
              .options(row_kinds())
              .by_default(1),
          real("SREST", "transverse_stiffness", "stiffness of transverse resistance",
               U::ForcePerLength)
              .by_default(0.0),
          real("RREST", "rotational_stiffness", "stiffness of rotational resistance", U::Moment)
              .by_default(0.0),
      }));
  // Tie backs and struts share six values. ULEN and SPACING get a minimum of 0, and ANGLE defaults
  // to 0. A tie back adds PRESTRESS as its seventh value.
  const auto support = [](bool tie) -> std::vector<FieldDef> {
    std::vector<FieldDef> f = {
        real("DEPTH", "depth", "depth of the connection below the wall top", U::Depth),
        real("AREA", "area", "cross-section area of one support", U::Area),
        real("EMOD", "modulus", "elastic modulus of the support", U::Modulus),
        real("ULEN", "unbonded_length", "unbonded length", U::Depth).range("greater than 0", 0),
        real("ANGLE", "angle", "inclination to the horizontal", U::Angle).by_default(0.0),
        real("SPACING", "spacing", "horizontal spacing of the supports", U::Depth)
            .range("greater than 0", 0),
    };
    if (tie) {
      f.push_back(real("PRESTRESS", "prestress", "prestress force of one tie back", U::Force)
                      .by_default(0.0));
    }
    return f;
  };
  // The NTIE tie backs are read before the NSTRUT struts; both counts are bounded by kMaxSupports.
  t.push_back(record("TIEBACK", "one tie back", "NTIE times, after the RESTRAINT records",
                     "tie_back[]", support(true)));
  t.push_back(record("STRUT", "one strut or raker", "NSTRUT times, after the TIEBACK records",
                     "strut[]", support(false)));
  // The wale records depend on two counts. WALECOUNT is read only when CONTROL's NWALE is above 0,
  // and its own NWREC then sets the number of WALEREC tuples.
  t.push_back(record("WALECOUNT", "number of wale records",
                     "only when NWALE > 0, after the STRUT records", "",
                     {count("NWREC", "wale_record_count", "number of wale records", "wale_record",
                            kMaxWaleRecords, "0 to 20")}));
  // Every WALEREC value is unused, so the four carry the positional names unused_1 to unused_4.
  t.push_back(tuple("WALEREC", "one wale record (read and not used)",
                    "NWREC times, after WALECOUNT", "wale_record[]",
                    {
                        unused_int("unused_1"),
                        unused_real("unused_2"),
                        unused_real("unused_3"),
                        unused_real("unused_4"),
                    }));

  // p-y modification factors.
  t.push_back(record(
      "PYMODFLAG", "closely spaced wall elements", "only when NPYMF > 0, after the wale records",
      "py_modification",
      {
          integer("KPYMF", "closely_spaced", "built-in factor for closely spaced elements",
                  U::Switch)
              .options(off_on("the rows alone (any value but 1)",
                              "the built-in factor for closely spaced elements and the rows"))
              .by_default(0),
      }));
  // NPYMF from CONTROL sets the number of PYMODROW tuples, and the PYMODFLAG before them is read
  // only when NPYMF > 0.
  t.push_back(tuple("PYMODROW", "one p-y modification factor", "NPYMF times, after PYMODFLAG",
                    "py_modification.rows[]",
                    {
                        real("ZPYMF", "depth", "depth below the wall top", U::Length),
                        real("PPYMF", "p_factor", "factor on the soil resistance p", U::None),
                        real("YPYMF", "y_factor", "factor on the deflection y", U::None),
                    }));

  // Specified earth pressure and the soil.
  t.push_back(record("EPCOUNT", "number of specified pressure points",
                     "only when KEP = 1, after the p-y modification records", "",
                     {count("NEP", "specified_pressure_count", "number of pressure points",
                            "specified_pressure", kMaxEpPoints, "0 to 2000")}));
  // PEP is the active pressure already multiplied by the wall width, hence
  // UnitKind::ForcePerLength. NEP allows up to kMaxEpPoints, the largest range of any count here
  // (0 to 2000).
  t.push_back(
      tuple("EPPOINT", "one point of the specified active pressure", "NEP times, after EPCOUNT",
            "specified_pressure[]",
            {
                real("ZEP", "depth", "depth of the point below the wall top", U::Length),
                real("PEP", "pressure", "active pressure times the wall width", U::ForcePerLength),
            }));
  // SOILWALL, SURCHARGE, SURCOUNT and LAYERCOUNT are read when KEP is 2 or more or KPYGEN is 2.
  // FMOD defaults to 1, the neutral value for a factor, not to 0.
  t.push_back(record(
      "SOILWALL", "excavation, wall widths, water tables and slopes",
      "when KEP >= 2 or KPYGEN = 2, after the specified pressure records", "soil",
      {
          real("HF", "free_height", "free height: depth of the excavation line", U::Length),
          real("WA", "active_width", "wall width receiving the earth pressure", U::Length),
          real("WP", "resisting_width", "wall width resisted by the soil", U::Length),
          real("ZWB", "water_depth_backfill", "depth of the water table at the backfill side",
               U::Length),
          real("ZWE", "water_depth_excavation", "depth of the water table at the excavation side",
               U::Length),
          real("FMOD", "active_pressure_factor", "modification factor of the active pressure",
               U::None)
              .by_default(1.0),
          integer("KWATER", "water",
                  "water switch of drained layers; no longer changes the result (their water "
                  "below the water table always counts)",
                  U::Switch)
              .options(off_on("the water below the water table counts",
                              "the same: the water below the water table counts"))
              .by_default(0),
          real("BETA", "backfill_slope", "slope of the backfill surface", U::Angle).by_default(0.0),
          real("BETAE", "excavation_slope", "slope of the excavation ground", U::Angle)
              .by_default(0.0),
      }));
  // The single surcharge is described by distance, point, line and strip values, all defaulting to
  // 0. Further loads come as the SURLOAD list.
  t.push_back(record(
      "SURCHARGE", "uniform surface pressure and the single surcharge",
      "when KEP >= 2 or KPYGEN = 2, after SOILWALL", "surcharge",
      {
          real("QUNI", "uniform", "uniform surface pressure", U::Pressure).by_default(0.0),
          real("XSUR", "distance", "horizontal distance of the surcharge from the wall", U::Length)
              .by_default(0.0),
          real("PSUR", "point_load", "point load", U::Force).by_default(0.0),
          real("QLSUR", "line_load", "line load", U::ForcePerLength).by_default(0.0),
          real("QSSUR", "strip_pressure", "strip pressure", U::Pressure).by_default(0.0),
          real("BSUR", "strip_width", "strip width", U::Length).by_default(0.0),
      }));
  t.push_back(record("SURCOUNT", "number of listed surcharge loads",
                     "when KEP >= 2 or KPYGEN = 2, after SURCHARGE", "",
                     {count("NSUR", "surcharge_load_count", "number of listed surcharge loads",
                            "surcharge.load", kMaxSurLoads, "0 to 50")}));
  // SLOAD has UnitKind::None because its unit depends on KSUR: a force for 1, a force per length
  // for 2 and a pressure for 3. SX, SWIDTH and SY use SurchargeLength (mm in SI, in otherwise),
  // unlike XSUR on SURCHARGE, which is in metres or inches.
  t.push_back(record(
      "SURLOAD", "one listed surcharge load", "NSUR times, after SURCOUNT", "surcharge.load[]",
      {
          integer("KSUR", "kind", "kind of load", U::Switch)
              .range("1 to 3", 1, 3)
              .options({{1, "point", "point load (force)"},
                        {2, "line", "line load (force per length)"},
                        {3, "strip", "strip load (pressure)"}}),
          real("SLOAD", "magnitude", "magnitude: force, force per length or pressure by KSUR",
               U::None),
          real("SX", "distance", "horizontal distance from the wall (a strip to its middle)",
               U::SurchargeLength),
          real("SWIDTH", "width", "width of a strip load", U::SurchargeLength).by_default(0.0),
          real("SY", "vertical_distance", "vertical distance", U::SurchargeLength).by_default(0.0),
          real("SFACT", "factor", "factor on the magnitude", U::None).by_default(1.0),
      }));
  // NL sets how many LAYER, LAYERTOP and LAYERBOT triples follow. KCYC has no default and no
  // numeric limit.
  t.push_back(
      record("LAYERCOUNT", "number of soil layers and the loading",
             "when KEP >= 2 or KPYGEN = 2, after the SURLOAD records", "soil",
             {
                 count("NL", "layer_count", "number of soil layers", "soil.layer", kMaxSoilLayers,
                       "0 to 20"),
                 integer("KCYC", "loading", "loading of the p-y criteria", U::Switch)
                     .options({{0, "cyclic", "cyclic loading"},
                               {1, "static", "static loading (any value but 0)"}}),
                 real("NCYC", "cycles", "number of load cycles", U::Count).range("0 or more", 0),
             }));
  // LTYPE, limited to 1..7, selects the soil type. The top and bottom values read next depend on
  // it, as the meanings of C, KPY and KOPT for rock and weak rock show.
  t.push_back(record(
      "LAYER", "type and depths of a soil layer", "NL times (once per layer), after LAYERCOUNT",
      "soil.layer[]",
      {
          integer("LTYPE", "kind", "soil type", U::Switch)
              .range("1 to 7", 1, 7)
              .options({{1, "soft clay", "soft clay"},
                        {2, "stiff clay with free water", "stiff clay with free water"},
                        {3, "stiff clay without free water", "stiff clay without free water"},
                        {4, "sand", "sand"},
                        {5, "silt", "soil with cohesion and friction"},
                        {6, "rock", "rock"},
                        {7, "weak rock", "weak rock"}}),
          real("LTOP", "top", "depth of the top of the layer below the wall top", U::Length),
          real("LBOT", "bottom", "depth of the bottom of the layer below the wall top", U::Length),
      }));
  // Builds the six values of one end of a layer: true for LAYERTOP, false for LAYERBOT. Both
  // records therefore list GAM, C, PHI, E50, KPY and KOPT in the same order.
  const auto layer_values = [](bool top) -> std::vector<FieldDef> {
    const auto value = [top](const char* classic_top, const char* classic_bottom,
                             const char* name_top, const char* name_bottom, const char* meaning,
                             UnitKind unit) {
      // The classic and named-input names are chosen by end. Example: the bottom end makes GAMB,
      // named unit_weight_bottom.
      Make f =
          real(top ? classic_top : classic_bottom, top ? name_top : name_bottom, meaning, unit);
      // falls_back_to edits f in place, so the returned reference can be dropped.
      // unit_weight_bottom thus falls back to unit_weight.
      if (!top) f.falls_back_to(name_top);
      return f;
    };
    // GAM through KPY carry a minimum of 0; KOPT has no limit.
    std::vector<FieldDef> f = {
        value("GAM", "GAMB", "unit_weight", "unit_weight_bottom", "total unit weight",
              U::UnitWeight)
            .range("0 or more", 0),
        value("C", "CB", "cohesion", "cohesion_bottom",
              "cohesion or undrained shear strength; rock: compressive strength", U::Pressure)
            .range("0 or more", 0),
        value("PHI", "PHIB", "friction_angle", "friction_angle_bottom", "friction angle", U::Angle)
            .range("0 or more", 0),
        value("E50", "E50B", "e50", "e50_bottom", "strain factor E50", U::None)
            .range("0 or more", 0),
        value("KPY", "KPYB", "subgrade_modulus", "subgrade_modulus_bottom",
              "initial modulus of subgrade reaction; weak rock: rock mass modulus",
              U::SubgradeModulus)
            .range("0 or more", 0),
        value("KOPT", "KOPTB", "k_option", "k_option_bottom",
              "optional earth-pressure coefficient; weak rock: RQD in percent", U::None),
    };
    if (top) {
      // Which values a layer needs depends on its type; the others are
      // zeroed on reading.
      for (size_t k = 1; k < f.size(); ++k) {
        // The loop starts at 1, so on LAYERTOP only GAM stays without a default while C, PHI, E50,
        // KPY and KOPT default to 0. LAYERBOT's values get no default, only their fallback to the
        // top names.
        f[k].has_default = true;
        f[k].default_value = 0.0;
      }
    }
    return f;
  };
  t.push_back(record("LAYERTOP", "values at the top of a soil layer", "once per layer, after LAYER",
                     "soil.layer[]", layer_values(true)));
  t.push_back(record("LAYERBOT", "values at the bottom of a soil layer",
                     "once per layer, after LAYERTOP", "soil.layer[]", layer_values(false)));

  // User p-y curves and the end of the problem.
  t.push_back(record("PYUSER", "station and multipliers of a user p-y curve",
                     "NUPY times, when NUPY > 0 and KPYGEN < 2, or KPYGEN = 2 and KEP is not 4; "
                     "after the soil records",
                     "py_curve[]",
                     {
                         integer("STA", "station", "station of the curve", U::Station)
                             .range("0 to NINC", 0, kMaxIncrements),
                         integer("NPTS", "point_count", "number of points", U::Count)
                             .range("2 to 34", 2, kMaxPyPoints)
                             .counts("py_curve[].points"),
                         real("PMULT", "p_multiplier", "multiplier on p", U::None).by_default(1.0),
                         real("YMULT", "y_multiplier", "multiplier on y", U::None).by_default(1.0),
                     }));
  // NPTS PYPOINT tuples follow each PYUSER. PYUSER limits NPTS to 2..kMaxPyPoints and STA to
  // 0..kMaxIncrements, the table limit rather than the problem's NINC.
  t.push_back(tuple("PYPOINT", "one point of a user p-y curve", "NPTS times, after PYUSER",
                    "py_curve[].points[]",
                    {
                        real("Y", "y", "deflection", U::Length),
                        real("P", "p", "soil resistance", U::ForcePerLength),
                    }));
  // KCONT closes a problem and has only its classic name. Its meaning treats both 0 and NSTAGE as
  // marks of the last problem.
  t.push_back(
      record("CONTINUE", "whether another problem follows", "once per problem, last", "",
             {integer("KCONT", "", "0 or NSTAGE: last problem; otherwise another follows")}));
  // record_table keeps this result in its static, and find_record's pointers refer into that
  // stored vector.
  return t;
}

}  // namespace

// Returns the unit label of a kind in SI when si is true, otherwise in English units. Length gives
// m/in, Depth m/ft, and SectionLength and SurchargeLength mm/in. Counts, options, stations and
// plain numbers get an empty label.
const char* unit_text(UnitKind kind, bool si) {
  switch (kind) {
    case UnitKind::Length:
      return si ? "m" : "in";
    case UnitKind::Depth:
      return si ? "m" : "ft";
    case UnitKind::SectionLength:
    case UnitKind::SurchargeLength:
      return si ? "mm" : "in";
    case UnitKind::Area:
      return si ? "m2" : "in2";
    case UnitKind::SectionArea:
      return si ? "mm2" : "in2";
    case UnitKind::Inertia:
      return si ? "mm4" : "in4";
    case UnitKind::Force:
      return si ? "kN" : "lb";
    case UnitKind::ForcePerLength:
      return si ? "kN/m" : "lb/in";
    case UnitKind::Pressure:
    case UnitKind::Modulus:
      return si ? "kPa" : "psi";
    case UnitKind::UnitWeight:
    case UnitKind::SubgradeModulus:
      return si ? "kN/m3" : "pci";
    case UnitKind::Moment:
      return si ? "kN-m" : "lb-in";
    case UnitKind::Curvature:
      return si ? "1/m" : "1/in";
    case UnitKind::Angle:
      // Angles read in degrees and slopes in radians in both systems, so si is ignored for them.
      return "deg";
    case UnitKind::Slope:
      return "rad";
    case UnitKind::None:
    case UnitKind::Count:
    case UnitKind::Switch:
    case UnitKind::Station:
      return "";
  }
  // Reached only for a value outside the enumerators, since each case above returns.
  return "";
}

// Returns the word naming what a field of this unit kind holds. SectionArea reads "bar area", the
// area of one bar or strand on the nonlinear records.
const char* unit_kind_name(UnitKind kind) {
  switch (kind) {
    case UnitKind::None:
      return "number";
    case UnitKind::Count:
      return "count";
    case UnitKind::Switch:
      return "option";
    case UnitKind::Station:
      return "station";
    case UnitKind::Length:
      return "length";
    case UnitKind::Depth:
      return "depth";
    case UnitKind::SectionLength:
      return "section dimension";
    case UnitKind::SurchargeLength:
      return "surcharge distance";
    case UnitKind::Area:
      return "area";
    case UnitKind::SectionArea:
      return "bar area";
    case UnitKind::Inertia:
      return "moment of inertia";
    case UnitKind::Force:
      return "force";
    case UnitKind::ForcePerLength:
      return "force per length";
    case UnitKind::Pressure:
      return "pressure";
    case UnitKind::Modulus:
      return "modulus";
    case UnitKind::UnitWeight:
      return "unit weight";
    case UnitKind::SubgradeModulus:
      return "subgrade modulus";
    case UnitKind::Moment:
      return "moment";
    case UnitKind::Curvature:
      return "curvature";
    case UnitKind::Angle:
      return "angle";
    case UnitKind::Slope:
      return "slope";
  }
  // As in unit_text, reached only for a value outside the listed cases.
  return "";
}

const std::vector<RecordDef>& record_table() {
  // A function-local static is initialised once, on the first call, even with concurrent first
  // callers. Later calls return the same vector, so pointers into it stay valid.
  static const std::vector<RecordDef> table = problem_records();
  return table;
}

const std::vector<DesignKeyDef>& design_key_table() {
  // Each key names a value given per entry of the list in its last member, in that list's order. A
  // value of 0 gives no capacity for a tie back or strut, and for a section leaves the stress to
  // its own steel.
  static const std::vector<DesignKeyDef> table = {
      {"allowable_stress",
       "allowable (or yield) stress of each cross section, in their order; 0 leaves one to the "
       "section's own steel",
       UnitKind::Pressure, "cross_section"},
      {"tie_back_capacity", "capacity of one tie back, each in their order; 0 gives none",
       UnitKind::Force, "tie_back"},
      {"strut_capacity", "capacity of one strut, each in their order; 0 gives none",
       UnitKind::Force, "strut"},
  };
  return table;
}

const RecordDef* find_record(std::string_view name) {
  // The index is built once, on the first lookup, from record_table. Its keys view the names
  // stored in that static table and its values point at its records, so both depend on the table
  // never changing after it is built.
  static const std::unordered_map<std::string_view, const RecordDef*> index = [] {
    std::unordered_map<std::string_view, const RecordDef*> m;
    // emplace keeps the first record for a repeated name. The names in the table are distinct, so
    // each record can be found.
    for (const RecordDef& r : record_table()) m.emplace(r.name, &r);
    return m;
  }();
  const auto it = index.find(name);
  // Returns nullptr for an unknown name such as a misspelt record, so callers must check before
  // using the result.
  return it == index.end() ? nullptr : it->second;
}

// Labels field k (counted from 0) of a record, numbering from 1 in the text. ("WALL", 1) gives
// "field 2 `DX` (increment length)" and ("WALL", 8) gives "field 9 (not used)". An unknown record
// or a k past the last field gives an empty string.
std::string describe_field(std::string_view record, size_t k) {
  const RecordDef* r = find_record(record);
  if (r == nullptr || k >= r->fields.size()) return "";
  const FieldDef& f = r->fields[k];
  std::string out = "field " + std::to_string(k + 1);
  // The classic name is added in backquotes only when it is non-empty. For unnamed and unused
  // fields the position and meaning alone identify the field.
  if (f.classic[0] != '\0') out += std::string(" `") + f.classic + "`";
  return out + " (" + f.meaning + ")";
}

}  // namespace korven
