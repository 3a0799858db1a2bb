-- The demo game's sound: the music loop on the audio manager's music channel, the click on
-- the shared effect channel at once and the reward chime on an extra source two seconds later.
-- Clips are asset paths of the "sound" bundles (examples/make_sounds.py made them).
local DemoSound = {}

function DemoSound.Start()
    -- The manager outlives a restart on its object; make it only once.
    local manager = AudioManager.audioManager
    if manager == nil then
        manager = GameObject("AudioManager"):AddComponent("AudioManager")
    end
    manager.MusicVolume = 0.6
    manager:PlayMusic("sound/music/theme")
    manager:PlayClip("sound/sfx/click")
    manager:PlayClip("sound/sfx/reward", 1, false, 2)
    Log.Info("DemoSound: music and two effects started")
    return manager
end

return DemoSound
