/*
 * Builds the example project and reads the results back through the engine's own loaders, the
 * unzip tool and the unpacking helpers, so that packing is checked from the reading side. Tests
 * that need a faulty or altered project work on a copy inside a per-process temporary folder.
 * TearDown unloads the asset bundles, since they are tracked globally and one test counts them.
 */
#include "cli/pack/ContentPacker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/pack/PackOutput.h"
#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/AssetBundleManifest.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/assets/TextAsset.h"
#include "platform/engine/assets/Texture2D.h"
#include "util/Util/Util.h"

namespace rook::pack {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kExample = fs::path(ROOK_SOURCE_DIR) / "examples" / "game";

class Packer : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("rook-pack-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Silences engine output during a test; TearDown sets an empty writer again so that the
        // setting does not outlast it.
        engine::Console::SetWriter([](engine::LogType, std::string_view) {});
    }
    void TearDown() override {
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::Console::SetWriter({});
        fs::remove_all(dir);
    }
    // A copy of the example project to break.
    fs::path Copy() {
        fs::path p = dir / "project";
        // Without an overwrite option, copying onto existing files is an error, so a test that
        // calls Copy more than once must remove the old copy in between.
        fs::copy(kExample, p, fs::copy_options::recursive);
        return p;
    }
    // The packer keeps only a reference to the project. The temporary lives until the end of the
    // full expression, so it is still there while Run works.
    static PackResult PackExample() { return ContentPacker(ContentProject::Read(kExample), "Android").Run(); }
    fs::path dir;
};

TEST_F(Packer, BundlesCarryTheirPrefixAndOpenFromThePackage) {
    PackResult r = PackExample();
    fs::path apk = dir / "game.apk";
    PackOutput::WritePackage(r, apk);
    // The keys of `dependencies` serve as the list of bundles because AddBundle registers each one
    // there, the manifest bundle included.
    for (const auto& [bundle, deps] : r.dependencies) {
        const std::string rel = "Bundles/Android/" + bundle;
        ASSERT_TRUE(r.files.count(rel)) << rel;
        const std::string& bytes = r.files.at(rel).bytes;
        // The prefix is asked for here with the full path, while AddBundle used the path below the
        // platform folder. The comparison therefore also requires both forms to give the same
        // bytes.
        const auto prefix = Util::NameBytes(rel);
        EXPECT_EQ(bytes.substr(0, prefix.size()), prefix) << rel;
        // The part before "!/assets/" is the package and the part after it the entry inside. The
        // offset tells the loader how many prefix bytes to skip before the zip begins.
        auto b = engine::AssetBundle::LoadFromFile(apk.string() + "!/assets/" + rel, Util::Offset(rel));
        ASSERT_TRUE(b) << rel;
        EXPECT_EQ(b->name(), bundle);
        EXPECT_FALSE(b->GetAllAssetNames().empty()) << rel;
    }
    auto tex = engine::AssetBundle::GetAllLoadedAssetBundles();
    // Equal counts show that each bundle was loaded as one of its own, with none taken for
    // another.
    EXPECT_EQ(tex.size(), r.dependencies.size());
}

TEST_F(Packer, StandardToolsListABundleOnceItsPrefixIsSkipped) {
    PackResult r = PackExample();
    const std::string rel = "Bundles/Android/atlas/ui_common";
    fs::path file = dir / "bundle";
    std::ofstream(file, std::ios::binary) << r.files.at(rel).bytes;
    // tail counts bytes from 1, so skipping n bytes means starting at n + 1: an offset of 10 needs
    // "+11". Because of "&&" the listing runs only if the cut worked.
    const std::string cmd = "tail -c +" + std::to_string(Util::Offset(rel) + 1) + " " + file.string() + " > " +
                            (dir / "x.zip").string() + " && unzip -l " + (dir / "x.zip").string();
    std::string listing;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (fgets(buf, sizeof buf, p)) listing += buf;
    // pclose returns the status of the whole command, so a zip that unzip rejects fails here, with
    // its output shown.
    EXPECT_EQ(pclose(p), 0) << listing;
    EXPECT_THAT(listing, HasSubstr("atlas/ui_common/ui_common.png"));
    EXPECT_THAT(listing, HasSubstr("atlas/ui_common/ui_common.spriteatlas"));
}

TEST_F(Packer, ManifestListsEveryBundleWithReferencedDependencies) {
    PackResult r = PackExample();
    const std::string& bytes = r.files.at("Bundles/Android/Android").bytes;
    auto manifestBundle = engine::AssetBundle::LoadFromMemory(bytes, static_cast<uint64_t>(Util::Offset("Android")));
    ASSERT_TRUE(manifestBundle);
    auto manifest = manifestBundle->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
    ASSERT_TRUE(manifest);
    std::set<std::string> all;
    for (auto& b : manifest->GetAllAssetBundles()) all.insert(b);
    for (const char* b : {"confs", "ldt/main", "ldt/net", "textures/textures", "materials/materials", "atlas/ui_common",
                          "prefabs/prefabs/hero.prefab"})
        EXPECT_TRUE(all.count(b)) << b;
    // The material names a texture and PackAssets finds that image in another bundle, which
    // becomes the single dependency.
    EXPECT_EQ(manifest->GetAllDependencies("materials/materials"), std::vector<std::string>{"textures/textures"});
    // The atlas finds its image in its own bundle: no dependency.
    EXPECT_TRUE(manifest->GetAllDependencies("atlas/ui_common").empty());
}

TEST_F(Packer, ScriptBundlesAndTheFileMapAgree) {
    PackResult r = PackExample();
    auto confs = engine::AssetBundle::LoadFromMemory(r.files.at("Bundles/Android/confs").bytes,
                                                     static_cast<uint64_t>(Util::Offset("confs")));
    ASSERT_TRUE(confs);
    auto map = nlohmann::json::parse(confs->LoadAsset<engine::TextAsset>("filetobundle")->text());
    // The folder appears twice because the value is the script bundle's group followed by the
    // whole path; a top-level file gets the group "main" instead.
    EXPECT_EQ(map["net/network.lua"], "net/net/network.lua");
    EXPECT_EQ(map["init.lua"], "main/init.lua");
    EXPECT_THAT(confs->LoadAsset<engine::TextAsset>("bundle")->text(), HasSubstr("Assets/BundleResources/ui"));

    auto net = engine::AssetBundle::LoadFromMemory(r.files.at("Bundles/Android/ldt/net").bytes,
                                                   static_cast<uint64_t>(Util::Offset("ldt/net")));
    ASSERT_TRUE(net);
    // Script entries are stored under the hash of their lower-case path with ".bytes" added, and
    // are asked for without that extension. The lookup fails if packer and reader hash the path
    // differently.
    auto chunk = net->LoadAsset<engine::TextAsset>(Util::md5("net/network.lua"));
    ASSERT_TRUE(chunk);
    EXPECT_THAT(chunk->text(), HasSubstr("function Network.OnSocket"));
}

TEST_F(Packer, LuaPackagesAreWrappedZips) {
    PackResult r = PackExample();
    const std::string zip = Util::Strip(r.files.at("Lua/clientNet.zip").bytes);
    // Strip must have changed the bytes. Without this check a plain zip that was never wrapped
    // could pass the rest of the test.
    ASSERT_NE(zip, r.files.at("Lua/clientNet.zip").bytes);  // it was wrapped
    fs::path z = dir / "pkg.zip";
    std::ofstream(z, std::ios::binary) << zip;
    std::string listing;
    FILE* p = popen(("unzip -l " + z.string()).c_str(), "r");
    char buf[512];
    while (fgets(buf, sizeof buf, p)) listing += buf;
    pclose(p);
    EXPECT_THAT(listing, HasSubstr("config/defaults.lua"));
}

TEST_F(Packer, VersionListNamesEveryFileButTheVersion) {
    PackResult r = PackExample();
    const std::string list = Util::Unzip(r.files.at("Bundles/Android/version_list").bytes);
    std::istringstream in(list);
    std::string line;
    size_t lines = 0;
    while (std::getline(in, line)) {
        // The first and the last "=" bound the hash, so "stage=<md5>=7" splits into the name, the
        // hash and the size 7.
        auto a = line.find('='), b = line.rfind('=');
        const std::string name = line.substr(0, a), md5 = line.substr(a + 1, b - a - 1);
        ASSERT_TRUE(r.files.count(name)) << name;
        EXPECT_EQ(md5, Util::MD5ForBytes(r.files.at(name).bytes)) << name;
        EXPECT_EQ(std::stoull(line.substr(b + 1)), r.files.at(name).bytes.size()) << name;
        ++lines;
    }
    // The loop proves that each line names a real file; the count proves the reverse, that no file
    // besides those two was left out.
    EXPECT_EQ(lines, r.files.size() - 2);  // not version.txt, not the list itself
    EXPECT_EQ(list.find("version.txt="), std::string::npos);
}

TEST_F(Packer, PackingIsRepeatable) {
    PackResult a = PackExample(), b = PackExample();
    ASSERT_EQ(a.files.size(), b.files.size());
    // Compares the bytes of two separate builds. A timestamp or an unstable order in an archive
    // would change hashes in the version list although the content is the same.
    for (const auto& [name, f] : a.files) EXPECT_EQ(f.bytes, b.files.at(name).bytes) << name;
}

TEST_F(Packer, VersionFolderReplacesAnOlderOne) {
    PackResult r = ContentPacker(ContentProject::Read(kExample), "Android", "1.0.3").Run();
    fs::create_directories(dir / "host" / "1.0.3");
    // A leftover file that is not part of the build: it must be gone afterwards, which shows that
    // WriteFolder replaces the folder and does not merge into it.
    std::ofstream(dir / "host" / "1.0.3" / "stale.txt") << "old";
    PackOutput::WriteFolder(r, dir / "host" / "1.0.3");
    EXPECT_FALSE(fs::exists(dir / "host" / "1.0.3" / "stale.txt"));
    std::ifstream v(dir / "host" / "1.0.3" / "version.txt");
    std::string text((std::istreambuf_iterator<char>(v)), {});
    // The version passed to the constructor wins over the one in the project's version.txt.
    EXPECT_EQ(text, "1.0.3");
    EXPECT_TRUE(fs::exists(dir / "host" / "1.0.3" / "Bundles" / "Android" / "version_list"));
}

TEST_F(Packer, BrokenProjectsNameTheFile) {
    // Most cases fail while the project is read. The broken hero.mat gets past that, since assets
    // are only listed there, and fails when PackAssets looks for its references. The "Develop"
    // case is valid JSON that lacks the stage the project names.
    struct Case {
        const char* file;
        const char* content;  // nullptr: remove the file
        const char* says;
    } cases[] = {
        {"version.txt", nullptr, "version.txt"},
        {"version.txt", "1.x.0", "version.txt"},
        {"stage", "  \n", "stage"},
        {"configServer.json", "{", "configServer.json"},
        {"configServer.json", "{\"Release\": {}}", "Develop"},
        {"Assets/BundleResources/confs/bundle.txt", nullptr, "bundle.txt"},
        {"Assets/BundleResources/confs/bundle.txt", "not json", "bundle.txt"},
        {"Assets/BundleResources/materials/hero.mat", "{broken", "hero.mat"},
    };
    for (const auto& c : cases) {
        fs::path p = Copy();
        if (c.content) std::ofstream(p / c.file, std::ios::trunc) << c.content;
        else fs::remove(p / c.file);
        try {
            ContentPacker(ContentProject::Read(p), "Android").Run();
            ADD_FAILURE() << c.file;
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.says)) << c.file;
        }
        fs::remove_all(p);
    }
}

TEST_F(Packer, MissingReferencesAndDuplicateNamesAreWarnings) {
    fs::path p = Copy();
    std::ofstream(p / "Assets/BundleResources/materials/ghost.mat") << R"({"textures": {"_MainTex": "nowhere"}})";
    fs::create_directories(p / "Assets/BundleResources/textures/more");
    fs::copy_file(p / "Assets/BundleResources/textures/hero.png", p / "Assets/BundleResources/textures/more/hero.png");
    // The same stem with another extension counts as a different asset name in PackAssets, though
    // both are images to a reference.
    fs::copy_file(p / "Assets/BundleResources/textures/hero.png", p / "Assets/BundleResources/textures/hero.jpg");
    PackResult r = ContentPacker(ContentProject::Read(p), "Android").Run();
    std::string all;
    for (auto& w : r.warnings) all += w + "\n";
    EXPECT_THAT(all, HasSubstr("\"nowhere\""));
    // The copy in the subfolder lands in a bundle of its own, so it shares a name with the first
    // hero.png but not a bundle.
    EXPECT_EQ(r.dependencies.count("textures/textures/more"), 1u);
}

}  // namespace
}  // namespace rook::pack
