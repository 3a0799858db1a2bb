/*
 * Makes the implementation on the first call and returns shared ownership of that one object from
 * then on.
 */
#include "sdk/OrvelmontSDKChina.h"

namespace rook {

std::shared_ptr<OrvelmontSDKChina> OrvelmontSDKChina::Instance() {
    static const std::shared_ptr<OrvelmontSDKChina> instance = std::make_shared<OrvelmontSDKImpChina>();
    return instance;
}

}  // namespace rook
