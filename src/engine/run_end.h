// The one way a run ends early: an error stop, a stop code, an input error
// or an end requested by the input are thrown as RunEnd and caught by the
// run driver, which then writes the end of run.
#pragma once

#include <string>

namespace korven {

struct RunEnd {
  enum class Kind {
    ErrorStop,   // message goes to the report after two empty lines, then END OF ANALYSIS
    StopCode,    // code goes to standard error; no further report line
    InputError,  // unreadable run files or input data: message to report and standard error
    Quiet,       // the input asked to end the run (negative KIT or NSPEC): END OF ANALYSIS only
    NotHeld,     // the wall is a mechanism (singular equations): reason to report and standard
                 // error, then END OF ANALYSIS
  };
  Kind kind;
  std::string message;  // the report line (ErrorStop), the code (StopCode) or the reason
};

// The three error-stop messages, exactly as the report prints them.
inline constexpr const char* kStationsNotInOrder = "     ERROR STOP -- STATIONS NOT IN ORDER";
inline constexpr const char* kTooMuchData = "     TOO MUCH DATA FOR AVAILABLE STORAGE";
inline constexpr const char* kNonZeroBeyondEnd = "     ERROR -- NON-ZERO TABLE 4 DATA BEYOND END";

[[noreturn]] inline void error_stop(const char* message) {
  throw RunEnd{RunEnd::Kind::ErrorStop, message};
}
[[noreturn]] inline void stop_code(const std::string& code) {
  throw RunEnd{RunEnd::Kind::StopCode, code};
}
[[noreturn]] inline void input_error(const std::string& reason) {
  throw RunEnd{RunEnd::Kind::InputError, reason};
}
[[noreturn]] inline void wall_not_held_end(const std::string& reason) {
  throw RunEnd{RunEnd::Kind::NotHeld, reason};
}
[[noreturn]] inline void quiet_end() { throw RunEnd{RunEnd::Kind::Quiet, ""}; }

}  // namespace korven
