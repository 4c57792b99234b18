// Which file of the page's folder a text's name stands for: the configured
// DOS name or the one the page's query string gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace web {

// The path, relative to the page's folder, that `name` stands for: a backslash
// separates folders as in a DOS name, and so does a slash; a "." part before
// another part is dropped. Nothing when the name could reach outside the
// folder or another origin, or name a folder: an empty name or part, "..", a
// leading or trailing separator, a last part ".", a part that begins or ends
// with a space or ends with a dot, a scheme or drive colon, a percent escape,
// a query or fragment mark, or a control character. The page checks the
// resolved address again before fetching it.
std::optional<std::string> pagePathOf(std::string_view name);

} // namespace web
