#pragma once
// Where the sound-bank middleware's files are on each platform: the bank description (the
// middleware's bank report "SoundbanksInfo.xml") and the base path of the banks. Created on
// first use of Instance and kept for the run.
//
//   editors (Windows, macOS, and this host's Linux one)  both: project folder + "/SonaraOutput/Android/"
//   Android, iOS players   description: the text asset "SonaraInfo/<platform>/SoundbanksInfo"
//                          of the bundles; banks: the persistent data folder
//   any other platform     both empty
//
// The editor's engine data path is the project's "Assets" folder, so the root before its last
// "/" is the content project itself.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace rook {

class SonaraResourceModule : public std::enable_shared_from_this<SonaraResourceModule> {
public:
    static constexpr std::string_view PlatName_iOS = "iOS";
    static constexpr std::string_view PlatName_Android = "Android";
    static constexpr std::string_view SoundbanksInfo_Name = "SoundbanksInfo.xml";
    // A bank description larger than this is refused (it lists events, not sound).
    static constexpr std::size_t kMaxDescriptionBytes = std::size_t{8} << 20;

    static SonaraResourceModule& Instance();
    static std::shared_ptr<SonaraResourceModule> InstancePtr();
    // Forgets the instance, so the next Instance takes the paths of the platform anew (a
    // process that changes platform or folders: embeddings and tests; not on the script face).
    static void Reset();

    std::string Sonara_Config_Path;
    std::string Sonara_SoundBank_Dynamic;

    // The bank description text; "" when it cannot be read (logged).
    std::string LoadSoundbanksInfo();

    // The engine's data path in the editor: the content project's "Assets" folder.
    static std::string EditorDataPath();

    SonaraResourceModule();
};

}  // namespace rook
