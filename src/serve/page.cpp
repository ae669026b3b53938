#include "serve/page.h"

#include "results/charts.h"

namespace korven::serve {
namespace {

// src/serve/workbench.html, written into the build as a string.
const char* const kPage =
#include "serve/workbench_page.inc"
    ;

void replace_once(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
}

}  // namespace

std::string page_html(const std::string& token) {
  std::string page = kPage;
  // The charts come with the results; their rules are those of the results page.
  replace_once(page, "@CHART_STYLE@", results::chart_style());
  replace_once(page, "@TOKEN@", token);
  return page;
}

}  // namespace korven::serve
