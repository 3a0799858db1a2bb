return { heartbeatSeconds = 15 }
