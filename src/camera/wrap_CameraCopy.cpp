// CameraCopy for scripts: SyncTransform and the copied camera, both read and written as fields.
// The copied camera reads as the component it is and is set from a Camera component; any
// other component is refused with an error and the old one kept.

#include <memory>
#include <string>

#include "camera/CameraCopy.h"
#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/camera/Camera.h"
#include "platform/engine/device/Console.h"

ROOK_SCRIPT_FACE(CameraCopy) {
    using rook::CameraCopy;
    using rook::engine::Component;
    rook::lua::ClassBuilder<CameraCopy>(env, "CameraCopy")
        .Base<Component>()
        .Field("SyncTransform", &CameraCopy::SyncTransform)
        .Property("Camera", [](const CameraCopy& c) { return std::shared_ptr<Component>(c.Camera()); },
                  [](CameraCopy& c, const std::shared_ptr<Component>& value) {
                      auto camera = std::dynamic_pointer_cast<rook::engine::Camera>(value);
                      if (value && !camera) {
                          rook::engine::Console::Write(rook::engine::LogType::Error, "CameraCopy.Camera refused: " +
                                                                                         std::string(value->TypeName()) +
                                                                                         " is not a Camera");
                          return;
                      }
                      c.SetCamera(std::move(camera));
                  });
}
