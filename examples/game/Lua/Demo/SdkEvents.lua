-- The SDK's callbacks and a local notification, as the demo game uses them: it subscribes to
-- the SDK event handler, asks for a notification and logs what it hears in lines beginning
-- "demo sdk: " (`rook run --sdk-event` and `--click-notification` make the events).
local SdkEvents = {}

-- What the SDK sends comes from outside: a log line shows only its start.
local function Say(text)
    if #text > 120 then text = text:sub(1, 120) .. "..." end
    Log.Info("demo sdk: " .. text)
end

function SdkEvents.Start()
    local handler = OrvelmontSDKEventHandler.Instance
    handler.RcsdkLoginSuccess:Add(function(msg) Say("login " .. msg) end)
    handler.RcsdkPurchaseSuccess:Add(function(result) Say("purchase " .. result) end)
    handler.RcsdkOfflineSuccess:Add(function(msg) Say(msg) end)
    handler.OnFireBaseMsgTokenReceive:Add(function(token)
        Say("push token " .. token .. ", the facade keeps " .. InitSdk.firebaseToken)
    end)
    ZeluaEvent.AddEvent("ClickNotify", function(info) Say("notification clicked: " .. info) end)
    local notify = NotifyMgr.Instance
    if not notify then return Say("no notification manager") end
    notify:SendNotify(7, 1000, "Daily reward", "Your reward is ready", "", Color(0.2, 0.4, 0.8, 1),
        "icon_reward", "icon_small", "default", "reward-7")
    Say("notification 7 in a second")
end

return SdkEvents
