// The engine's console: the lines it writes for whoever watches a run
// (progress, warnings and the reason a run ended early), handed to the sink
// of the run's store. The library entry leaves the sink writing to standard
// error; a front end may keep, mark or drop the lines instead.
#pragma once

#include <functional>
#include <string>

namespace korven {
struct Store;

// What a console text is, so that a front end can tell it apart.
enum class ConsoleText {
  Note,    // progress and warnings written while the run goes on
  Ending,  // the reason a run ended early, which the run status also gives
};

// Receives each console text as written: one or more whole lines, each
// ending in '\n'.
using ConsoleSink = std::function<void(ConsoleText, const std::string&)>;

// Writes text to standard error as it stands: the sink a store starts with.
void console_to_stderr(ConsoleText kind, const std::string& text);

// Hands text to the run's console sink; nothing when the sink is empty.
void console(const Store& store, ConsoleText kind, const std::string& text);

}  // namespace korven
