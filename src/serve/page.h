// The workbench's one page: form, results and charts, with its script and
// styles inline, so that it loads nothing from anywhere.
#pragma once

#include <string>

namespace korven::serve {

// The page, carrying the server's token for its requests.
std::string page_html(const std::string& token);

}  // namespace korven::serve
