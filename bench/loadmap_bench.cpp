// LoadMap's scan of two 1500 x 1500 region textures (the component as a scene starts it: the
// pixel arrays read, the cells filed by red value, tiles set in the tile map, the continents
// recorded) against a plain C++ loop over the same pixels doing the same filing into plain
// arrays. Runs alternate; prints the median of each and their ratio.
//
//   loadmap_bench [runs]

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/engine/assets/Texture2D.h"
#include "platform/engine/assets/TileBase.h"
#include "platform/engine/device/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Tilemap.h"
#include "platform/engine/scene/Transform.h"
#include "platform/engine/time/Engine.h"
#include "util/Log.h"
#include "worldmap/LoadMap.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace rook;
constexpr int N = LoadMap::kGridSize;

// Discs and bands of a few red values, a third of the map or so, as content draws regions.
std::shared_ptr<engine::Texture2D> Regions(int seed) {
    auto texture = std::make_shared<engine::Texture2D>(N, N, "regions" + std::to_string(seed));
    std::vector<engine::Color32> pixels(static_cast<std::size_t>(N) * N);
    for (int y = 0; y < N; ++y) {
        for (int x = 0; x < N; ++x) {
            const int cx = (x / 300) * 300 + 150, cy = (y / 300) * 300 + 150;
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 < 110 * 110) {
                const auto red = static_cast<std::uint8_t>(20 + ((x / 300 + y / 300 + seed) % 6) * 30);
                pixels[static_cast<std::size_t>(y) * N + x] = {red, 0, 0, 255};
            }
        }
    }
    texture->SetPixels32(pixels);
    return texture;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The same filing, by hand: alpha test, cell id by red value, tile index per cell.
std::size_t PlainLoop(const std::vector<std::shared_ptr<engine::Texture2D>>& textures) {
    std::array<std::vector<int>, 256> byRed;
    std::vector<std::uint16_t> tiles(static_cast<std::size_t>(N) * N);
    for (std::size_t t = 0; t < textures.size(); ++t) {
        const auto& px = textures[t]->GetPixels32();
        for (int x = 0; x < N; ++x) {
            for (int y = 0; y < N; ++y) {
                const auto& c = px[static_cast<std::size_t>(y) * N + x];
                if (c.a / 255.0f > 0.3f) {
                    byRed[c.r].push_back(x * 10000 + y);
                    tiles[static_cast<std::size_t>(y) * N + x] = static_cast<std::uint16_t>(t + 1);
                }
            }
        }
    }
    std::size_t cells = 0;
    for (const auto& list : byRed) cells += list.size();
    return cells + tiles[0];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
    Log::LogLevel = LogLevel::Error;
    engine::Console::SetWriter([](engine::LogType, std::string_view) {});
    engine::Engine::SetClockMode(engine::ClockMode::Virtual);
    const std::vector<std::shared_ptr<engine::Texture2D>> textures{Regions(0), Regions(1)};
    const std::vector<std::shared_ptr<engine::TileBase>> tiles{std::make_shared<engine::TileBase>("a"),
                                                               std::make_shared<engine::TileBase>("b")};
    std::vector<double> shell, plain;
    std::size_t continents = 0, sink = 0;
    for (int r = 0; r < runs; ++r) {
        auto map = engine::GameObject::Create("Map");
        engine::GameObject::Create("Tiles")->transform()->SetParent(map->transform());
        map->transform()->GetChild(0)->gameObject()->AddComponent<engine::Tilemap>();
        auto loader = map->AddComponent<LoadMap>();
        loader->sourceTexs = textures;
        loader->tileBaseList = tiles;
        loader->mapData = std::make_shared<MapData>();
        auto a = Clock::now();
        engine::Engine::Frame();  // LoadMap starts
        auto b = Clock::now();
        sink += PlainLoop(textures);
        auto c = Clock::now();
        continents = loader->mapData->coninentInfoList.size();
        shell.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        plain.push_back(std::chrono::duration<double, std::milli>(c - b).count());
        engine::Object::DestroyImmediate(map);
    }
    const double s = Median(shell), p = Median(plain);
    std::printf("LoadMap scan    %8.1f ms (2 textures of %d x %d, %zu continents)\n", s, N, N, continents);
    std::printf("plain loop      %8.1f ms\n", p);
    std::printf("ratio           %8.2f\n", s / p);
    engine::Engine::Shutdown();
    return sink == 0 ? 1 : 0;
}
