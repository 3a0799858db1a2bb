-- The demo's world-map regions and pooled scene objects. The template "mapregions/regions.prefab"
-- holds a LoadMap that paints the two region textures (examples/make_regions.py made them) into
-- its tile map when it starts; a frame later the continents it recorded are counted and logged.
-- Markers ("mapregions/marker.prefab") are spawned, recycled and taken back through the object
-- manager, then returned with a delay that the manager, ticked every frame by a behaviour,
-- handles. Every line begins with "objects: ".
local ObjectsDemo = {
    marker = "mapregions/marker.prefab",
    count = 4,
}

local M = ObjectManager.Instance
local state

local function Say(text) Log.Info("objects: " .. text) end

local function CountContinents()
    local data = state.loader.mapData
    local list = data.coninentInfoList
    Say(string.format("the map has %d continents from %d region textures", #list, #state.loader.sourceTexs))
    for _, info in ipairs(list) do
        Say(string.format("continent %d has %d cells", info.Id, #info.OwnPoint))
    end
end

local function Spawn()
    local ids = {}
    for i = 1, ObjectsDemo.count do
        ids[i] = M:CreateOrGetObj(ObjectsDemo.marker)
        M:SetPos(ids[i], i * 10, 0, 5)
    end
    return ids
end

-- Markers out, back to the pool, and out again: the same objects come back.
local function CycleMarkers()
    local first = Spawn()
    for _, id in ipairs(first) do M:RecycleObj(id, 0, true) end
    local again, reused = Spawn(), 0
    local old = {}
    for _, id in ipairs(first) do old[id] = true end
    for _, id in ipairs(again) do if old[id] then reused = reused + 1 end end
    M:GetComponent(again[1], "ParticleNode"):Play()
    Say(string.format("spawned %d markers, recycled them and took %d again, %d of them from the pool",
        #first, #again, reused))
    -- Back with a delay: they stay out until their deadline, then go idle.
    for _, id in ipairs(again) do M:RecycleObj(id, 1, true) end
    return again
end

-- The steps, each once its second of the behaviour's clock has come.
local steps = {
    { at = 0, run = CountContinents },
    { at = 1.5, run = function()
        local idle = 0
        for _, id in ipairs(state.ids) do
            local obj = M:GetObjById(id)
            if obj ~= nil and not obj.activeSelf then idle = idle + 1 end
        end
        Say(string.format("%d markers idle in the pool", idle))
    end },
}

-- The behaviour's script object: the manager's per-frame drive and the steps.
function ObjectsDemo.New(behaviour)
    return { behaviour = behaviour, Update = function()
        local dt = Time.deltaTime
        M:OnUpdate(dt)
        state.clock = state.clock + dt
        while state.next <= #steps and state.clock >= steps[state.next].at do
            steps[state.next].run()
            state.next = state.next + 1
        end
    end }
end

function ObjectsDemo.Start()
    M:Init()
    local root = ResMgr.Instance:Instantiate("mapregions/regions.prefab")
    if root == nil then error("no template mapregions/regions.prefab") end
    state = { root = root, loader = root:GetComponent("LoadMap"), clock = 0, next = 1 }
    state.ids = CycleMarkers()
    LuaBehaviour.AddLuaComponent(GameObject("ObjectsDemo"), "demo/objectsdemo")
    Say("the region painter and the object manager are set up")
end

return ObjectsDemo
