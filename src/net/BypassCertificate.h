#pragma once
// Tells scripts that server certificates are handled natively: every request validates them
// the standard way, so there is nothing for a script to bypass or install.

namespace rook {

class BypassCertificate {
public:
    static bool Exist() { return true; }
};

}  // namespace rook
