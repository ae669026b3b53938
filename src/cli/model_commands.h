// The commands of the named model: convert, check, schema, new.
#pragma once

#include <string>
#include <vector>

namespace korven::cli {

// korven convert IN --to toml|dat|json [-o FILE]
int convert_command(const std::string& input, const std::string& to, const std::string& output);

// korven check INPUT...
int check_command(const std::vector<std::string>& inputs);

// korven schema
int schema_command();

// korven new KIND [--si] [-o FILE] [--force]
int new_command(const std::string& kind, bool si, const std::string& output, bool force);

}  // namespace korven::cli
