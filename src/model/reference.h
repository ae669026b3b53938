// The input reference: every record and field of the input data file and
// its place in the named input, written from the field table
// (input/fields.h) so that it always says what the reader takes.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace korven::model {

// A record name or place that no record of the table has.
class ReferenceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole reference as Markdown: the text of docs/input.md.
std::string reference_markdown();

// One record as plain text for a terminal, found by its classic name in any
// case ("wall") or by its place in the named input ("soil.layer", which may
// hold several records: all are shown). An empty name gives a short index of
// all records. Throws ReferenceError for a name nothing matches, listing the
// close names.
std::string reference_text(std::string_view record);

}  // namespace korven::model
