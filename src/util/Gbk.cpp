#include "util/Gbk.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "util/Utf8.h"
#include "util/Util/UtilError.h"

namespace rook {
namespace {

// One conversion direction; `onBad` handles the input at `in` that iconv refuses and says how
// many bytes it used (0 stops the conversion).
template <class OnBad>
std::string Convert(const char* to, const char* from, std::string_view input, OnBad onBad) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw UtilError(std::string("GBK conversion is not available: ") + std::strerror(errno));
    struct Close {
        iconv_t cd;
        ~Close() { iconv_close(cd); }
    } close{cd};
    std::string out;
    char buf[4096];
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        const int err = errno;
        out.append(buf, static_cast<size_t>(o - buf));
        if (r != static_cast<size_t>(-1) || err == E2BIG) continue;
        const size_t used = onBad(std::string_view(in, inLeft), err, out);
        if (used == 0) break;
        in += used;
        inLeft -= used;
    }
    return out;
}

}  // namespace

std::string Gbk::Encode(std::string_view utf8) {
    const std::string text = Utf8::Sanitize(utf8);
    return Convert("GBK", "UTF-8", text, [](std::string_view rest, int, std::string& out) {
        size_t pos = 0;
        const char32_t cp = Utf8::Next(rest, pos);
        out.append(cp > 0xFFFF ? 2 : 1, '?');
        return pos;
    });
}

std::string Gbk::Decode(std::string_view gbk) {
    return Convert("UTF-8", "GBK", gbk, [](std::string_view, int err, std::string& out) -> size_t {
        out += '?';
        return err == EINVAL ? 0 : 1;  // EINVAL: a character cut off at the end
    });
}

}  // namespace rook
