// Where the pack configuration is read from, for scripts: the settings as read (deeper folders
// first) and, for the editor, the project file they come from.

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "resources/BundleEditor.h"

ROOK_SCRIPT_FACE(BundleEditor) {
    using rook::BundleEditor;
    rook::lua::ClassBuilder<BundleEditor>(env, "BundleEditor")
        .Function("GetConf", [] { return BundleEditor::GetConf(); })
        .Function("Packs", [] { return BundleEditor::Packs(); })
        .Function("EditorConfPath", &BundleEditor::EditorConfPath);
}
