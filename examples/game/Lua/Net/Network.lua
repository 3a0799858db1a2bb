-- Socket events from the shell's network manager.
local Network = {}

function Network.OnConnect() Log.Info("Network: connected") end
function Network.OnDisconnect() Log.Info("Network: disconnected") end
function Network.OnSocket(packetId, msgName, reqId, data)
    Log.Info("Network: message " .. tostring(msgName))
end

return Network
