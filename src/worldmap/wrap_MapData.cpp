// The world map's data for scripts: MapData and MapResourceInfo (data assets), the records
// ConinentInfo and Country (shared: changing a record read from a list changes the asset),
// the enumeration AreaType and the region mesh MapMeshData.

#include <memory>

#include "lua/bind/ClassBuilder.h"
#include "lua/bind/ScriptFace.h"
#include "platform/engine/scene/GameObject.h"
#include "worldmap/MapData.h"
#include "worldmap/MapMeshData.h"

// Registers the map types in the script environment under the names scripts use. Each class is
// bound through its own builder, with a factory that returns a shared_ptr, so an object made by a
// script has shared ownership. The string names are the script interface: renaming a C++ member
// leaves scripts working as long as its string stays the same.
ROOK_SCRIPT_FACE(MapData) {
    using rook::AreaType;
    using rook::ConinentInfo;
    using rook::Country;
    using rook::MapData;
    using rook::MapMeshData;
    using rook::MapResourceInfo;
    using rook::engine::Color;
    using rook::engine::DataAsset;

    // Scoped enumerators don't convert to int by themselves, hence the casts. A new AreaType value
    // stays unknown to scripts until it is listed here.
    rook::lua::ExposeEnum(env, "AreaType",
                          {{"Coninent", static_cast<int>(AreaType::Coninent)},
                           {"Country", static_cast<int>(AreaType::Country)},
                           {"City", static_cast<int>(AreaType::City)},
                           {"Road", static_cast<int>(AreaType::Road)}});

    rook::lua::ClassBuilder<ConinentInfo>(env, "ConinentInfo")
        .Constructor([] { return std::make_shared<ConinentInfo>(); })
        .Field("Id", &ConinentInfo::Id)
        .Field("Name", &ConinentInfo::Name)
        .Field("color", &ConinentInfo::color)
        .Field("OwnPoint", &ConinentInfo::OwnPoint)
        .Field("CountryId", &ConinentInfo::CountryId);

    rook::lua::ClassBuilder<Country>(env, "Country")
        .Constructor([] { return std::make_shared<Country>(); })
        .Field("Id", &Country::Id)
        .Field("Name", &Country::Name)
        .Field("color", &Country::color)
        .Field("OwnPoint", &Country::OwnPoint);

    rook::lua::ClassBuilder<MapData>(env, "MapData")
        .Base<DataAsset>()
        .Constructor([] { return std::make_shared<MapData>(); })
        .Field("coninentInfoList", &MapData::coninentInfoList)
        .Field("countryInfoList", &MapData::countryInfoList);

    // ResourceType is nested in this class, so it is registered on the builder and not on env as
    // AreaType is. The spellings differ too: Continent and County here, Coninent and Country
    // there.
    rook::lua::ClassBuilder<MapResourceInfo>(env, "MapResourceInfo")
        .Base<DataAsset>()
        .Constructor([] { return std::make_shared<MapResourceInfo>(); })
        .Enum("ResourceType", {{"Continent", static_cast<int>(MapResourceInfo::ResourceType::Continent)},
                               {"County", static_cast<int>(MapResourceInfo::ResourceType::County)}});

    // The one class here whose constructor needs an argument, the region's colour. Scripts add
    // points before calling CreateTerrain, as the mesh is built from them. mesh and gameObject are
    // bound through getters alone, with no setter given.
    rook::lua::ClassBuilder<MapMeshData>(env, "MapMeshData")
        .Constructor([](Color color) { return std::make_shared<MapMeshData>(color); })
        .Field("MapType", &MapMeshData::MapType)
        .Field("points", &MapMeshData::points)
        .Field("mainColor", &MapMeshData::mainColor)
        .Method("AddPoint", &MapMeshData::AddPoint)
        .Method("CreateTerrain", &MapMeshData::CreateTerrain)
        .Method("DrawMesh", &MapMeshData::DrawMesh)
        .Property("mesh", &MapMeshData::mesh)
        .Property("gameObject", &MapMeshData::gameObject);
}
