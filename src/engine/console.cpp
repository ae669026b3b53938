/*
 * Sends console text either unchanged to standard error or to the store's sink, when one is set.
 */
#include "engine/console.h"

#include <cstdio>

#include "engine/store.h"

namespace korven {

void console_to_stderr(ConsoleText, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void console(const Store& store, ConsoleText kind, const std::string& text) {
  if (store.run.console) store.run.console(kind, text);
}

}  // namespace korven
