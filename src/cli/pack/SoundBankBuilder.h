#pragma once
// The sound-bank part of the content build. Each folder Sound/<Bank>/ of the content project
// with a bank.json becomes the bank file "<Bank>.bnk" at the top of the in-app root (where the
// middleware finds packaged banks, and where a hot update puts a newer one in the document
// root, the middleware's base path on the phones), and all banks together are described by the
// middleware's bank report "SoundbanksInfo.xml", packed as the text asset
// SonaraInfo/<platform>/SoundbanksInfo of the bundles. Clips are the folder's WAV and Ogg
// files, or tones bank.json describes, synthesized here. docs/formats.md, "Sound banks".

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace rook::pack {

struct BuiltSoundBanks {
    std::map<std::string, std::string> files;  // "<Bank>.bnk" -> bytes
    std::string reportAsset;                    // the report's asset path below the bundle folder, "" without banks
    std::string report;
    std::vector<std::string> warnings;
};

class SoundBankBuilder {
public:
    static constexpr const char* kFolder = "Sound";
    static constexpr const char* kSource = "bank.json";
    static constexpr std::size_t kMaxSourceBytes = std::size_t{1} << 20;

    // Throws std::runtime_error naming the file for a bank the shell could not play.
    static BuiltSoundBanks Build(const std::filesystem::path& projectRoot, const std::string& platform);
};

}  // namespace rook::pack
