#include "input/freeformat.h"

namespace korven {

bool InputFile::open(const std::string&) { return false; }
void InputFile::open_text(std::string_view) {}
void InputFile::close() {}
void InputFile::read(std::string_view record, std::initializer_list<Field> fields) {
  read(record, std::vector<Field>(fields));
}
void InputFile::read(std::string_view, const std::vector<Field>&) {}
std::string InputFile::read_text(std::string_view, int w) { return std::string(w, ' '); }
bool InputFile::try_read_text(int, std::string&) { return false; }

}  // namespace korven
