#pragma once
// The SDK facade, reduced for now to the one question the gate configuration asks. The full
// facade over the publisher SDK's Java layer replaces this class.

#include <string>

namespace rook {

class InitSdk {
public:
    // The device locale's country code (two letters), as the SDK layer reports it.
    static std::string GetCountry();
};

}  // namespace rook
