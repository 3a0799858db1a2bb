-- The demo game's client: connects to the game server the gate named (the "server" hint of
-- the update check's answer, "host:port"), logs in, sends an echo and takes the push that
-- follows the login. Each step logs one line beginning with "demo: ", which `rook demo`
-- reads; the last is "demo: done", or "demo: failed: " and why.
local Network = require("net/network")

local DemoClient = {
    account = "demo-player",
    echoText = "hello from the demo",
}

local function Say(text) Log.Info("demo: " .. text) end

-- Settings a run can add to the content ("Demo/Options"): `content`, a name for the content
-- to log; `quitWhenDone`, end the app once the exchange is over (`rook demo` does);
-- `watchVersion`, seconds to ask the gate for a newer version while the game runs, the
-- exchange being over only when that is (demo/versionwatch).
local okOptions, options = pcall(require, "demo/options")
if not okOptions or type(options) ~= "table" then options = {} end

local state = {}

local function Over()
    if options.quitWhenDone then Application.Quit() end
end

local function Fail(why)
    if state.finished then return end
    state.finished = true
    Say("failed: " .. why)
    Over()
end

local function Finish()
    if state.finished or not (state.echoed and state.pushed and state.watched) then return end
    state.finished = true
    Say("done")
    Over()
end

-- "host:port" or "[v6-host]:port"; nil when the hint is no address.
function DemoClient.ParseServer(hint)
    if type(hint) ~= "string" then return nil end
    local host, port = hint:match("^%[(.+)%]:(%d+)$")
    if not host then host, port = hint:match("^([^:]+):(%d+)$") end
    if not host then return nil end
    return host, math.tointeger(tonumber(port))
end

local handlers = {}

handlers["demo.LoginAnswer"] = function(m)
    if not m.ok then return Fail("login refused: " .. tostring(m.reason)) end
    Say("login ok, player " .. tostring(m.player_id))
    Network.Send("demo.EchoRequest", { text = DemoClient.echoText })
end

handlers["demo.EchoAnswer"] = function(m)
    if m.text ~= DemoClient.echoText then return Fail("echo came back as " .. tostring(m.text)) end
    Say("echo ok \"" .. m.text .. "\"")
    state.echoed = true
    Finish()
end

handlers["demo.Welcome"] = function(m, _, packetId)
    state.push = { packetId = packetId, items = { tostring(m.text) } }
end

handlers["demo.ResourceUpdate"] = function(m, _, packetId)
    if not state.push or state.push.packetId ~= packetId then return Fail("a resource update outside the push") end
    table.insert(state.push.items, string.lower(tostring(m.kind)) .. " " .. tostring(m.amount))
end

handlers["demo.PushEnd"] = function(m, _, packetId)
    local push = state.push
    if not push or push.packetId ~= packetId then return Fail("a push end outside the push") end
    if m.count ~= #push.items then
        return Fail("the push announced " .. tostring(m.count) .. " messages, " .. #push.items .. " came")
    end
    Say("push ok, " .. #push.items .. " messages in packet " .. packetId .. ": " .. table.concat(push.items, ", "))
    state.pushed = true
    Finish()
end

handlers["demo.Error"] = function(m)
    Fail("the server refused " .. tostring(m.request) .. ": " .. tostring(m.reason))
end

-- Starts the demo against the server `hint` names; false when it cannot start.
function DemoClient.Start(hint)
    state = { watched = not options.watchVersion }
    if options.content then Say("content " .. tostring(options.content)) end
    if options.watchVersion then
        require("demo/versionwatch").Start(options.watchVersion, 0.5, function()
            state.watched = true
            Finish()
        end)
    end
    local host, port = DemoClient.ParseServer(hint)
    if not host then
        Say("no game server: the gate's server hint is " .. tostring(hint))
        Over()
        return false
    end
    local ok, why = Network.LoadProtocol()
    if not ok then
        Fail("no protocol: " .. tostring(why))
        return false
    end
    for name, handler in pairs(handlers) do Network.handlers[name] = handler end
    Network.onConnect = function()
        Say("connected to " .. host .. ":" .. port)
        Network.Send("demo.LoginRequest", { account = DemoClient.account, client_version = GameVersion.DynamicResVersion() })
    end
    Network.onDisconnect = function() Fail("disconnected") end
    Say("connecting to " .. host .. ":" .. port)
    Network.Connect(host, port)
    return true
end

return DemoClient
