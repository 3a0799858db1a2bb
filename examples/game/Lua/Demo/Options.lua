-- Settings of the demo client: `content` names this content in the log; `quitWhenDone` ends
-- the app once the exchange with the game server is over. `rook demo` writes its own.
return { content = "examples/game", quitWhenDone = false }
