-- The demo's UI: the package "Demo" (Resources/Demo.json), its main window through
-- FUIController, an avatar served by the image provider, the log console capture, a blurred
-- copy of the world map behind the window and a picture of the window saved by UIScreenShot.
local DemoUI = {
    -- Whose picture the window's is.
    roleId = 7,
}

-- Far off the world map, so that no other camera sees the backdrop's quad.
local kBackdropAt = Vector3(100000, 0, 0)

-- A camera on the world map's view, blurred once by a UIGaussianBlurLayer onto a quad that a
-- camera of its own draws over the map and under the UI.
local function Backdrop()
    local world = Camera.main
    if world == nil then
        Log.Info("demo ui: no world camera, no blurred backdrop")
        return
    end
    local blurGo = GameObject("demo ui blur camera")
    blurGo.transform.position = world.transform.position
    blurGo.transform.eulerAngles = world.transform.eulerAngles
    local blur = blurGo:AddComponent("Camera")
    blur.orthographic = world.orthographic
    blur.orthographicSize = world.orthographicSize
    blur.fieldOfView = world.fieldOfView
    blur.nearClipPlane = world.nearClipPlane
    blur.farClipPlane = world.farClipPlane
    blur.depth = world.depth - 1

    local viewGo = GameObject("demo ui backdrop camera")
    viewGo.transform.position = kBackdropAt + Vector3(0, 0, -10)
    local view = viewGo:AddComponent("Camera")
    view.orthographic = true
    view.orthographicSize = 1
    view.depth = world.depth + 1

    local quadGo = GameObject("demo ui backdrop")
    quadGo.transform.position = kBackdropAt
    quadGo.transform.localScale = Vector3(2 * view.aspect, 2, 1)
    quadGo:AddComponent("MeshRenderer")
    local layer = quadGo:AddComponent("UIGaussianBlurLayer")
    layer.m_shr = Shader.Find("UI/GaussianBlur")
    layer.m_camera = blur
    DemoUI.backdrop = layer
    Log.Info("demo ui: blurred backdrop of the world map, " .. layer.m_iter .. " halvings")
end

-- Today's picture of the window, saved beside the player's documents; the path is known at
-- once, the file is written a frame later (and kept when it is already there).
local function Picture(window)
    local shooter = GameObject("demo ui screenshot"):AddComponent("UIScreenShot")
    local path = shooter:ScreenShot(DemoUI.roleId, window.contentPane)
    Log.Info("demo ui: screenshot of the window " .. tostring(path))
end

function DemoUI.Start()
    FUIUtils.StartLogConsole()
    if UIPackage.AddPackage("Demo") == nil then
        Log.Error("demo ui: the package Demo is missing")
        return
    end
    local okBackdrop, whyBackdrop = pcall(Backdrop)
    if not okBackdrop then Log.Error("demo ui: backdrop: " .. tostring(whyBackdrop)) end
    local window = FUIController("Demo", "MainWindow", true)
    window:SetArgs("Player 7")
    window:Show()
    DemoUI.window = window
    -- The close button, as a tap would press it; the window comes back at once (its
    -- animations cut short) for its picture and the screen's.
    window.contentPane:GetChild("_btnClose"):FireClick()
    window.contentPane:GetTransition("close"):Stop()
    window:Show()
    window.contentPane:GetTransition("open"):Stop()
    Picture(window)
    Log.Info("demo ui: console holds " .. #FUIUtils.GetConsole() .. " lines")
end

return DemoUI
