-- The demo's UI: the package "Demo" (Resources/Demo.json), its main window through
-- FUIController, an avatar served by the image provider, and the log console capture.
local DemoUI = {}

function DemoUI.Start()
    FUIUtils.StartLogConsole()
    if UIPackage.AddPackage("Demo") == nil then
        Log.Error("demo ui: the package Demo is missing")
        return
    end
    local window = FUIController("Demo", "MainWindow", true)
    window:SetArgs("Player 7")
    window:Show()
    DemoUI.window = window
    -- The close button, as a tap would press it.
    window.contentPane:GetChild("_btnClose"):FireClick()
    Log.Info("demo ui: console holds " .. #FUIUtils.GetConsole() .. " lines")
end

return DemoUI
