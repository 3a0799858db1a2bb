-- The entry script: the shell runs it once the framework has started. The demo game talks to
-- the game server the gate named in its answer (GameVersion.FormalServer).
-- Modules are required by their lower-case names, as the shell imports them ("Net/Network"
-- becomes "net/network"): Lua keeps one copy per name, and the network manager must call the
-- same table the game fills in.
local Network = require("net/network")
local DemoClient = require("demo/democlient")
Log.Info("Init: the demo game starts")
DemoClient.Start(GameVersion.FormalServer)
return { network = Network, demo = DemoClient }
