/*
 * Builds a JSON Schema (draft 2020-12) of the named input from the record, field and design-key
 * tables. named_schema walks each record's place, such as "soil.layer[]", down from one shared
 * problem object. It calls object_at to create or reuse each nested table or list of tables, and
 * field_schema gives the schema of each field placed there. Records whose places share a prefix
 * therefore fill the same tables, while tuple records become lists of fixed-length rows. The
 * finished problem schema sits once under $defs and is accepted either alone or as a non-empty
 * list under "problem".
 */
#include "model/schema.h"

#include <cmath>
#include <string>
#include <vector>

#include "input/fields.h"

namespace korven::model {
namespace {

using nlohmann::json;

// A number, or a text with a unit, or "keep".
json field_schema(const FieldDef& f) {
  json s = json::object();
  std::string text = f.meaning;
  const char* en = unit_text(f.unit, false);
  const char* si = unit_text(f.unit, true);
  // Only the English unit text is tested. A unit with an empty English text gets no "[en | si]"
  // bracket, whatever its SI text, and further down no text-with-unit alternative.
  if (en[0] != '\0') text += std::string(" [") + en + " | " + si + "]";
  s["description"] = text;
  // Text fields end here, with no range, "keep", options or default.
  if (f.type == FieldType::Text) {
    s["type"] = "string";
    return s;
  }
  json number = {{"type", f.type == FieldType::Int ? "integer" : "number"}};
  // A bound that is not finite, as for an open range, is left out, since JSON has no infinity to
  // write.
  if (std::isfinite(f.min)) number["minimum"] = f.min;
  if (std::isfinite(f.max)) number["maximum"] = f.max;
  // Every numeric field accepts its number or the word "keep"; option words, a boolean or a unit
  // text are added below as further alternatives.
  json any = json::array({number, {{"const", "keep"}}});
  if (!f.options.empty()) {
    json words = json::array();
    for (const FieldOption& o : f.options) words.push_back(o.word);
    any.push_back({{"enum", words}});
    // The boolean alternative needs exactly two options, each with value 0 or 1. Values {0, 1}
    // qualify; {0, 2}, or three options, get only the enum of words.
    bool binary = f.options.size() == 2;
    for (const FieldOption& o : f.options) binary = binary && (o.value == 0 || o.value == 1);
    if (binary) any.push_back({{"type", "boolean"}});
  } else if (en[0] != '\0') {
    any.push_back(
        {{"type", "string"}, {"pattern", "^\\s*[-+]?[0-9.]+([eE][-+]?[0-9]+)?\\s*\\S.*$"}});
  }
  s["anyOf"] = any;
  if (f.has_default) s["default"] = f.default_value;
  return s;
}

// Returns the node that receives the fields under `key`, creating it under schema["properties"] on
// first use. For a list this is the "items" object of an array schema; otherwise it is a closed
// object. Later records with the same prefix get the same node back, and any key that no record
// writes is refused.
json& object_at(json& schema, const std::string& key, bool list) {
  json& props = schema["properties"];
  json& child = props[key];
  if (list) {
    if (child.is_null()) child = {{"type", "array"}, {"items", {{"type", "object"}}}};
    json& items = child["items"];
    // Tested separately so that a second record under the same list keeps the properties the first
    // one added, instead of resetting them.
    if (!items.contains("properties")) {
      items["properties"] = json::object();
      items["additionalProperties"] = false;
    }
    return items;
  }
  if (child.is_null()) {
    child = {{"type", "object"}, {"properties", json::object()}, {"additionalProperties", false}};
  }
  return child;
}

}  // namespace

json named_schema() {
  json problem = {
      {"type", "object"}, {"properties", json::object()}, {"additionalProperties", false}};
  for (const RecordDef& r : record_table()) {
    // Walk the place down to the table of its fields.
    std::vector<std::pair<std::string, bool>> segs;
    // For example, "soil.layer[]" splits into ("soil", not a list) and ("layer", a list).
    std::string place = r.place;
    while (!place.empty()) {
      const size_t dot = place.find('.');
      std::string part = place.substr(0, dot);
      bool list = part.size() > 2 && part.compare(part.size() - 2, 2, "[]") == 0;
      if (list) part.resize(part.size() - 2);
      segs.emplace_back(part, list);
      if (dot == std::string::npos) break;
      place = place.substr(dot + 1);
    }
    // For a tuple, only the segments before the last one are descended. The last one becomes an
    // array of rows, each with exactly one entry per field in field order, unnamed fields
    // included, since position is what counts. With three fields, [a, b, c] is accepted and [a, b]
    // is refused.
    if (r.tuple) {
      // The last segment is the list of plain arrays.
      json* parent = &problem;
      for (size_t k = 0; k + 1 < segs.size(); ++k) {
        parent = &object_at(*parent, segs[k].first, segs[k].second);
      }
      json items = json::array();
      for (const FieldDef& f : r.fields) items.push_back(field_schema(f));
      (*parent)["properties"][segs.back().first] = {
          {"type", "array"},
          {"description", std::string(r.title) + " (record " + r.name + ")"},
          {"items",
           {{"type", "array"},
            {"prefixItems", items},
            {"minItems", r.fields.size()},
            {"maxItems", r.fields.size()}}}};
      continue;
    }
    json* table = &problem;
    for (const auto& [key, list] : segs) table = &object_at(*table, key, list);
    for (const FieldDef& f : r.fields) {
      // A field with no name has no key in the named input.
      if (f.name[0] == '\0') continue;
      json s = field_schema(f);
      // A count field's own range, options, unit and default are replaced by a plain non-negative
      // integer, which may be left out.
      if (f.count_of[0] != '\0') {
        s = {{"type", "integer"},
             {"minimum", 0},
             {"description", std::string(f.meaning) + "; taken from the length of " + f.count_of +
                                 " when left out"}};
      }
      (*table)["properties"][f.name] = s;
    }
  }
  json design = {{"type", "object"},
                 {"description",
                  "design values no record carries: capacities the results' design check "
                  "weighs the analysis against"},
                 {"properties", json::object()},
                 {"additionalProperties", false}};
  for (const DesignKeyDef& k : design_key_table()) {
    // Each design key is a list with one entry per element of k.per. Each entry is a non-negative
    // number or a number-with-unit text, and the pattern allows only a "+" sign, in line with the
    // minimum of 0.
    const std::string text = std::string(k.meaning) + " [" + unit_text(k.unit, false) + " | " +
                             unit_text(k.unit, true) + "]; one per element of " + k.per;
    design["properties"][k.name] = {
        {"type", "array"},
        {"description", text},
        {"items",
         {{"anyOf",
           json::array({{{"type", "number"}, {"minimum", 0}},
                        {{"type", "string"},
                         {"pattern", "^\\s*[+]?[0-9.]+([eE][-+]?[0-9]+)?\\s*\\S.*$"}}})}}}};
  }
  problem["properties"]["design"] = design;
  problem["properties"]["continue_code"] = {
      {"type", "integer"},
      {"description",
       "continuation code of the problem: 0 or the number of stages ends the run after it; "
       "left out, it follows from the order of the problems"}};

  // The top level takes either one problem object or an object whose only key "problem" holds at
  // least one problem. Both refer to the single definition in $defs.
  json schema = {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
                 {"title", "korven wall problem"},
                 {"description",
                  "A retaining-wall problem for korven: one problem, or several (construction "
                  "stages) in the list \"problem\". Numbers are in the unit of the field in the "
                  "problem's unit system, or texts with a unit (\"30 ft\", \"18 kN/m3\")."},
                 {"$defs", {{"problem", problem}}},
                 {"oneOf", json::array({{{"$ref", "#/$defs/problem"}},
                                        {{"type", "object"},
                                         {"required", json::array({"problem"})},
                                         {"additionalProperties", false},
                                         {"properties",
                                          {{"problem",
                                            {{"type", "array"},
                                             {"minItems", 1},
                                             {"items", {{"$ref", "#/$defs/problem"}}}}}}}}})}};
  return schema;
}

}  // namespace korven::model
