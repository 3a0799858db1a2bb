#pragma once
// The texts the in-game web view takes for a page: a URL ("https://...") in its absolute form,
// or the relative path of a page packaged with the app ("help/faq.html"), whose picture and
// script siblings are copied with it.

#include <optional>
#include <string>
#include <string_view>

namespace rook {

// The absolute form of a URL: scheme and host lower-cased, a default port dropped, an empty
// http(s) path made "/", "." and ".." segments resolved, and bytes a URL cannot hold (spaces,
// controls, non-ASCII, quotes and the like) percent-encoded. nullopt when `url` is no URL:
// no scheme, a scheme with "//" but no host, a port that is not a number.
std::optional<std::string> AbsoluteUrl(std::string_view url);

// "" when `name` can name a packaged page: a relative path that stays inside its root and
// ends in ".html"; otherwise what is wrong with it.
std::string PackagedPageProblem(std::string_view name);

// A file path as the path of a "file://" URL: spaces and the bytes that would end the path
// early ("%", "#", "?") percent-encoded.
std::string FileUrlPath(std::string_view path);

}  // namespace rook
