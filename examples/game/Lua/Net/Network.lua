-- The socket module the shell's network manager calls ("OnConnect", "OnDisconnect",
-- "OnSocket", each with the module itself first). Messages travel under their protocol names ("demo.LoginAnswer"); bodies are
-- encoded and decoded with "pb" from the protocol the Lua package clientNet carries.
local pb = require("pb")

local Network = {
    handlers = {},       -- message name -> function(message, reqId, packetId)
    onConnect = nil,     -- function()
    onDisconnect = nil,  -- function()
    nextReqId = 1,
}

-- Loads the protocol once; true, or false and why.
function Network.LoadProtocol()
    if Network.protocolLoaded then return true end
    ResMgr.doPreloadLua("Lua/", "clientNet.zip")
    local schema = ResMgr.GetPbFile()
    if not schema then return false, "no protocol in Lua/clientNet.zip" end
    local ok, why = pb.load(schema)
    if not ok then return false, why end
    Network.protocolLoaded = true
    return true
end

function Network.Manager()
    return NetworkManager.Instance or GameObject("NetworkManager"):AddComponent("NetworkManager")
end

function Network.Connect(host, port) Network.Manager():ConnectServer(host, port) end

-- Encodes and sends one message; returns its request id.
function Network.Send(name, message)
    local reqId = Network.nextReqId
    Network.nextReqId = reqId + 1
    Network.Manager():SendMessage(pb.encode(name, message), name, reqId)
    return reqId
end

function Network.OnConnect()
    Log.Info("Network: connected")
    if Network.onConnect then Network.onConnect() end
end

function Network.OnDisconnect()
    Log.Info("Network: disconnected")
    if Network.onDisconnect then Network.onDisconnect() end
end

function Network.OnSocket(_, packetId, msgName, reqId, data)
    local handler = Network.handlers[msgName]
    if not handler then
        Log.Warning("Network: no handler for " .. tostring(msgName))
        return
    end
    local ok, message = pcall(pb.decode, msgName, data)
    if not ok then
        Log.Warning("Network: cannot decode " .. msgName .. ": " .. tostring(message))
        return
    end
    handler(message, reqId, packetId)
end

return Network
