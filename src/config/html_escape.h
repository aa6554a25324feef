#pragma once

#include <string>
#include <string_view>

namespace qiv {

// text made safe to stand in HTML, as element content or a quoted attribute
// value: &, <, >, " and ' become character references; every other byte,
// UTF-8 included, is kept as it is.
std::string HtmlEscaped(std::string_view text);

}  // namespace qiv
