-- The entry script: the shell runs it once the framework has started.
local Network = require("Net/Network")
Log.Info("Init: the demo game starts")
return { network = Network }
