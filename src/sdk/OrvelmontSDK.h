#pragma once
// The SDK object slot scripts may fill (InitSdk::orvelmontSDKInstance); it has no members.

namespace rook {

class OrvelmontSDK {};

}  // namespace rook
