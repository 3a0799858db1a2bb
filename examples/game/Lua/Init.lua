-- The entry script: the shell runs it once the framework has started. The demo game talks to
-- the game server the gate named in its answer (GameVersion.FormalServer).
-- Modules are required by their lower-case names, as the shell imports them ("Net/Network"
-- becomes "net/network"): Lua keeps one copy per name, and the network manager must call the
-- same table the game fills in.
local Network = require("net/network")
local DemoClient = require("demo/democlient")
local WorldMap = require("demo/worldmap")
Log.Info("Init: the demo game starts")
-- The world map is shown beside the exchange with the server; a fault in it must not stop that.
local okMap, whyMap = pcall(WorldMap.Start)
if not okMap then Log.Error("worldmap: " .. tostring(whyMap)) end
DemoClient.Start(GameVersion.FormalServer)

-- SDK callbacks and local notifications.
require("demo/sdkevents").Start()

-- Sound: music and two effects through the audio manager (demo/demosound).
local DemoSound = require("demo/demosound")
DemoSound.Start()
-- End of sound.

-- Sound bank: the bank report's events through the sound-bank manager, music on the BGM
-- channel (it loops until the next restart stops it) and a click on the SE channel.
do
    local sonara = SonaraManager.Instance
    sonara:InitCompoent()
    local music = sonara:PlayBGMSound(1001)
    local click = sonara:PlaySESound(2001)
    Log.Info("sonara: bank events posted, music playing id " .. music .. ", click playing id " .. click)
end

-- UI: the main window of the package "Demo" and its avatar (demo/demoui). A fault in it must
-- not stop the rest of the demo.
local okUI, whyUI = pcall(function() require("demo/demoui").Start() end)
if not okUI then Log.Error("demo ui: " .. tostring(whyUI)) end
-- End of UI.


-- Scene objects: the map's regions and pooled markers through the object manager (demo/objectsdemo).
-- Beside the rest of the demo, like the world map: a fault here must not stop the others.
local ObjectsDemo
local okObjects, whyObjects = pcall(function()
    ObjectsDemo = require("demo/objectsdemo")
    ObjectsDemo.Start()
end)
if not okObjects then Log.Error("objects: " .. tostring(whyObjects)) end
-- End of scene objects.

return { network = Network, demo = DemoClient, worldMap = WorldMap, sound = DemoSound, objects = ObjectsDemo }
