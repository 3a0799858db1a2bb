-- The demo's world map: the scene object template "prefabs/worldmap.prefab" (the real camera
-- with its brain, the overview and two standby virtual cameras, the touch mask on layer 10,
-- the map surface on layer 11 and a castle on layer 14, the CameraCtrl on the root), wired
-- here. Every event of the camera is logged as one line beginning with "worldmap: ", with
-- the real camera's position. Once the player has had the map for a while the script moves
-- the view to a point, opens a close view there and goes back to the overview.
local WorldMap = {
    -- Seconds after the build: the scripted move; the close view follows its arrival, the
    -- return to the overview comes `closeSeconds` after the close view's.
    moveAt = 9,
    moveTo = { x = 10, z = 12 },
    closeSeconds = 1,
}

local state = {}

local function Round(v) return string.format("(%.2f, %.2f, %.2f)", v.x, v.y, v.z) end

local function Say(text)
    local where = state.camera and Round(state.camera.transform.position) or "(no camera)"
    Log.Info("worldmap: " .. text .. " camera " .. where)
end

local function Component(root, path, type)
    local child = root.transform:Find(path)
    return child and child.gameObject:GetComponent(type)
end

-- Logs each raise of the event `name` with its arguments laid out by `describe`.
local function Hear(ctrl, name, describe)
    ctrl[name]:Add(function(...)
        Say(name .. (describe and (" " .. describe(...)) or ""))
    end)
end

local function Subscribe(ctrl)
    local delta = function(d) return string.format("delta %g %g", d.x, d.y) end
    local point = function(p) return "at " .. Round(p) end
    Hear(ctrl, "mDragStartEvent", delta)
    Hear(ctrl, "mDragEndEvent", delta)
    Hear(ctrl, "mSliderEndEvent")
    Hear(ctrl, "mOnPinchEvent", function(size) return string.format("size %.3f", size) end)
    Hear(ctrl, "mOnSimpleTapEvent", function(p, speed, check)
        return string.format("at %s glide speed %.2f check %s", Round(p), speed, tostring(check))
    end)
    Hear(ctrl, "mOnLongTapEventStart", point)
    Hear(ctrl, "mOnLongTapEventTimer", function(s) return string.format("screen %g %g", s.x, s.y) end)
    Hear(ctrl, "mOnLongTapEndEvent")
    Hear(ctrl, "mClickUIEvent")
    -- A drag step comes every frame; the log keeps a count instead.
    ctrl.mDragEvent:Add(function() state.dragSteps = state.dragSteps + 1 end)
    ctrl.mCutCamEndEvent:Add(function()
        Say("mCutCamEndEvent")
        ctrl:ToCloseViewVCam()
        Say("ToCloseViewVCam()")
    end)
    ctrl.mCutCloseEndEvent:Add(function()
        Say("mCutCloseEndEvent")
        state.backAt = state.clock + WorldMap.closeSeconds
    end)
end

-- The scripted part, on the bridge's per-frame event.
local function Tick(dt)
    state.clock = state.clock + dt
    local ctrl = state.ctrl
    if not state.moved and state.clock >= WorldMap.moveAt then
        state.moved = true
        Say(string.format("drag steps so far %d", state.dragSteps))
        ctrl:ToMoveVCam(WorldMap.moveTo.x, WorldMap.moveTo.z)
        Say(string.format("ToMoveVCam(%g, %g)", WorldMap.moveTo.x, WorldMap.moveTo.z))
    end
    if state.backAt and state.clock >= state.backAt then
        state.backAt = nil
        ctrl:ToMapCamera(true)
        Say("ToMapCamera(true)")
    end
end

-- Builds the world map once per script world; false when the content lacks it.
function WorldMap.Start()
    if state.root then return true end
    -- A restart keeps the scene: the map of the script world before goes, with its listeners.
    local old = GameObject.Find("WorldMap")
    if old then Object.DestroyImmediate(old) end
    local root = ResMgr.Instance:Instantiate("prefabs/worldmap.prefab")
    if not root then
        Log.Warning("worldmap: no prefabs/worldmap.prefab in this content")
        return false
    end
    root.name = "WorldMap"
    local ctrl = root:GetComponent("CameraCtrl")
    ctrl.CBrain = Component(root, "MapCamera", "Brain")
    ctrl.MapCamera = Component(root, "MapCamera", "Camera")
    ctrl.MapVCamera = Component(root, "MapVCamera", "VirtualCamera")
    ctrl.StandbyMoveVCamera = Component(root, "StandbyMoveVCamera", "VirtualCamera")
    ctrl.StandbyCloseVCamera = Component(root, "StandbyCloseVCamera", "VirtualCamera")
    ctrl.TouchMask = Component(root, "TouchMask", "BoxCollider")
    state = { root = root, ctrl = ctrl, camera = ctrl.MapCamera, clock = 0, dragSteps = 0 }
    Subscribe(ctrl)
    TactileListener.Instance.OnLateUpdate:Add(Tick)
    Say("built")
    return true
end

return WorldMap
