/*
 * Converts the map's continents and countries between JSON and memory. ReadFields rebuilds both
 * lists from the fields it is given, and WriteFields produces the same keys, so saved data can be
 * read back. Malformed entries cause a warning and are left out or replaced by a default, so one
 * bad value does not stop the rest from loading.
 */
#include "worldmap/MapData.h"

#include <limits>

#include "platform/engine/assets/AssetJson.h"

namespace rook {

using engine::AssetJson;
using Json = nlohmann::json;

namespace {

// Registration happens as a side effect of initialising this constant during static
// initialisation. The comma expression runs both Register calls and then yields true.
const bool registered = (engine::DataAsset::Register<MapData>(), engine::DataAsset::Register<MapResourceInfo>(), true);

// Reads a list as a whole or not at all: a single bad element gives an empty vector, never a
// partial one.
std::vector<int> Ints(const Json& object, std::string_view key, const std::string& what) {
    std::vector<int> out;
    const Json& list = AssetJson::List(object, key, what);
    out.reserve(list.size());
    for (const auto& v : list) {
        // The type test comes first because get would throw on a string. The value is then
        // compared as a long long, so 3000000000 is rejected instead of being narrowed to a wrong
        // int.
        if (!v.is_number_integer() || v.get<long long>() < std::numeric_limits<int>::min() ||
            v.get<long long>() > std::numeric_limits<int>::max()) {
            AssetJson::Warn(what, key, "a list of integers");
            return {};
        }
        out.push_back(v.get<int>());
    }
    return out;
}

engine::Color ColorOf(const Json& object, const std::string& what) {
    // The default is opaque black, used when an entry has no colour.
    const engine::Vector4 c = AssetJson::Vec4(object, "color", engine::Vector4(0, 0, 0, 1), what);
    return {c.x, c.y, c.z, c.w};
}

// The order red, green, blue, alpha must match the x, y, z, w order that ColorOf reads.
Json ColorJson(const engine::Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }

}  // namespace

void MapData::ReadFields(const Json& fields) {
    (void)registered;
    const std::string what = "MapData '" + name() + "'";
    // Clearing first makes a second read replace the earlier contents instead of adding to them.
    coninentInfoList.clear();
    for (const auto& entry : AssetJson::List(fields, "coninentInfoList", what)) {
        if (!entry.is_object()) {
            AssetJson::Warn(what, "coninentInfoList", "a list of objects");
            continue;
        }
        auto info = std::make_shared<ConinentInfo>();
        info->Id = AssetJson::Integer(entry, "Id", 0, what);
        info->Name = AssetJson::Text(entry, "Name", "", what);
        info->color = ColorOf(entry, what);
        info->OwnPoint = Ints(entry, "OwnPoint", what);
        info->CountryId = Ints(entry, "CountryId", what);
        coninentInfoList.push_back(std::move(info));
    }
    countryInfoList.clear();
    for (const auto& entry : AssetJson::List(fields, "countryInfoList", what)) {
        if (!entry.is_object()) {
            AssetJson::Warn(what, "countryInfoList", "a list of objects");
            continue;
        }
        auto country = std::make_shared<Country>();
        country->Id = AssetJson::Integer(entry, "Id", 0, what);
        country->Name = AssetJson::Text(entry, "Name", "", what);
        country->color = ColorOf(entry, what);
        country->OwnPoint = Ints(entry, "OwnPoint", what);
        countryInfoList.push_back(std::move(country));
    }
}

Json MapData::WriteFields() const {
    Json continents = Json::array();
    for (const auto& info : coninentInfoList) {
        // Null pointers are skipped, so a list read back can be shorter than the one in memory.
        if (!info) continue;
        // A braced list of pairs that each start with a string becomes a JSON object, not an
        // array.
        continents.push_back({{"Id", info->Id},
                              {"Name", info->Name},
                              {"color", ColorJson(info->color)},
                              {"OwnPoint", info->OwnPoint},
                              {"CountryId", info->CountryId}});
    }
    Json countries = Json::array();
    for (const auto& country : countryInfoList) {
        if (!country) continue;
        countries.push_back({{"Id", country->Id},
                             {"Name", country->Name},
                             {"color", ColorJson(country->color)},
                             {"OwnPoint", country->OwnPoint}});
    }
    return {{"coninentInfoList", std::move(continents)}, {"countryInfoList", std::move(countries)}};
}

}  // namespace rook
