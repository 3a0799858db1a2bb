-- While the game runs, asks the gate now and then whether a newer content version is out
-- (GameVersion.AskGate): the running client learns of it without a restart, and the game can
-- tell the player. It logs "demo: new version X available" once it hears of one, or
-- "demo: no new version in N s" when its time is up, then calls the function given to Start.
local VersionWatch = {}

local function Say(text) Log.Info("demo: " .. text) end

local state = { done = true }

local function Finish(text)
    if state.done then return end
    state.done = true
    Say(text)
    if state.onDone then state.onDone() end
end

-- Called with the error text of one question; the gate's answer is in GameVersion's fields.
local function Heard(err)
    state.asking = false
    state.nextAsk = state.clock + state.every
    if state.done or err ~= "" then return end
    local remote = GameVersion.RemoteVersion
    local here = GameVersion.LocalVersion.String
    if GameVersion.UpdateType == UpdateType.HotUpdate and remote ~= nil and remote.String ~= here then
        Finish("new version " .. remote.String .. " available (running " .. here .. ")")
    end
end

-- The behaviour's script object: one question at a time, `every` seconds apart.
function VersionWatch.New(behaviour)
    return { Update = function()
        if state.done then return end
        state.clock = state.clock + Time.deltaTime
        if state.clock >= state.seconds then
            return Finish(string.format("no new version in %g s", state.seconds))
        end
        if state.asking or state.clock < state.nextAsk then return end
        state.asking = true
        GameVersion.AskGate(Heard)
    end }
end

-- Watches for `seconds` (asking every `every` seconds); `onDone` runs once it is over.
function VersionWatch.Start(seconds, every, onDone)
    state = { done = false, clock = 0, nextAsk = 0, asking = false, seconds = seconds, every = every, onDone = onDone }
    LuaBehaviour.AddLuaComponent(GameObject("VersionWatch"), "demo/versionwatch")
    Say("asking the gate for a newer version while the game runs")
end

return VersionWatch
