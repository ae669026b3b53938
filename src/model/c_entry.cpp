// The named model's C functions of libkorven: convert an input between its
// forms and write a template, for callers that are not C++ (the Python
// package calls them through ctypes).
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/entry.h"
#include "engine/files.h"
#include "korven.h"
#include "model/load.h"
#include "model/templates.h"

namespace {

using korven::copy_message;

// On failure the message names only the path, and the caller returns 1 with that message in place.
bool write_text(const char* path, const std::string& text, char* message, int32_t size) {
  std::string error;
  if (!korven::write_whole_file(path, text, error)) {
    copy_message(std::string("cannot write ") + path, message, size);
    return false;
  }
  return true;
}

}  // namespace

// Returns 0 on success and 1 on any failure, with text copied into the caller's buffer either way.
// Every exception is caught here, so none crosses the C boundary.
extern "C" __attribute__((visibility("default"))) int32_t KORVEN_CONVERT(
    const char* input, int32_t form, const char* output, char* message, int32_t size) {
  try {
    if (input == nullptr || output == nullptr) {
      copy_message("no input or output file given", message, size);
      return 1;
    }
    // Classic is the result for `KORVEN_FORM_DAT`; any value other than the three known forms is
    // refused.
    korven::model::InputForm to = korven::model::InputForm::Classic;
    if (form == KORVEN_FORM_TOML) {
      to = korven::model::InputForm::Toml;
    } else if (form == KORVEN_FORM_JSON) {
      to = korven::model::InputForm::Json;
    } else if (form != KORVEN_FORM_DAT) {
      copy_message("unknown form " + std::to_string(form), message, size);
      return 1;
    }
    // A load or render error throws and is reported below through the exception's `what()` text.
    const korven::model::Deck deck = korven::model::load_input(input);
    if (!write_text(output, korven::model::render(deck, to), message, size)) return 1;
    // On success the message carries the deck's early-end note, which may be empty.
    copy_message(deck.ended_early, message, size);
    return 0;
  } catch (const std::exception& e) {
    copy_message(e.what(), message, size);
  } catch (...) {
    copy_message("internal error", message, size);
  }
  return 1;
}

extern "C" __attribute__((visibility("default"))) int32_t KORVEN_TEMPLATE(
    const char* kind, int32_t si, const char* output, char* message, int32_t size) {
  try {
    if (kind == nullptr || output == nullptr) {
      copy_message("no kind or output file given", message, size);
      return 1;
    }
    std::string text;
    // Only an unknown kind is caught here, and it becomes a list of the valid kinds. For example,
    // kinds "a" and "b" give "choose one of: a b". Other errors reach the outer handlers.
    try {
      text = korven::model::template_toml(kind, si != 0);
    } catch (const std::invalid_argument&) {
      std::string kinds;
      for (const std::string& k : korven::model::template_kinds()) kinds += " " + k;
      copy_message(std::string("no template \"") + kind + "\"; choose one of:" + kinds, message,
                   size);
      return 1;
    }
    if (!write_text(output, text, message, size)) return 1;
    // The message is cleared so the caller never reads text left from an earlier call.
    copy_message("", message, size);
    return 0;
  } catch (const std::exception& e) {
    copy_message(e.what(), message, size);
  } catch (...) {
    copy_message("internal error", message, size);
  }
  return 1;
}
