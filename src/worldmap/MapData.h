#pragma once
// The world map's data assets: continents and countries as lists of cell ids (x * 10000 + y
// for the cell (x, y) of the 1500 x 1500 grid), and the kinds of map areas.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/assets/DataAsset.h"
#include "platform/engine/math/Color.h"

namespace rook {

enum class AreaType { Coninent = 1, Country = 2, City = 3, Road = 4 };

// The id of the cell (x, y), and back.
constexpr int CellId(int x, int y) { return x * 10000 + y; }
constexpr int CellX(int logicId) { return logicId / 10000; }
constexpr int CellY(int logicId) { return logicId % 10000; }

struct ConinentInfo {
    int Id = 0;
    std::string Name;
    engine::Color color;
    std::vector<int> OwnPoint;
    std::vector<int> CountryId;
};

struct Country {
    int Id = 0;
    std::string Name;
    engine::Color color;
    std::vector<int> OwnPoint;
};

class MapData final : public engine::DataAsset {
public:
    static constexpr std::string_view kDataType = "MapData";

    MapData() = default;

    std::string_view dataType() const override { return kDataType; }

    std::vector<std::shared_ptr<ConinentInfo>> coninentInfoList;
    std::vector<std::shared_ptr<Country>> countryInfoList;

    void ReadFields(const nlohmann::json& fields) override;
    nlohmann::json WriteFields() const override;
};

class MapResourceInfo final : public engine::DataAsset {
public:
    static constexpr std::string_view kDataType = "MapResourceInfo";
    enum class ResourceType { Continent = 1, County = 2 };

    MapResourceInfo() = default;

    std::string_view dataType() const override { return kDataType; }
    void ReadFields(const nlohmann::json&) override {}
    nlohmann::json WriteFields() const override { return nlohmann::json::object(); }
};

}  // namespace rook
