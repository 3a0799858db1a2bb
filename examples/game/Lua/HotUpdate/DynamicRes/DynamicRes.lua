-- The image provider of CustomGLoader: an external URL "avatar://<name>" is the texture
-- "textures/<name>.png" of the content. The answer goes back through OnGetTexutre2D; nil is a
-- failed load.
local M = {}

function M.LuaGetTexture2D(url)
    local name = string.match(url, "^avatar://([%w_]+)$")
    local tex = name and ResMgr.Instance:GetTexture2D("textures/" .. name .. ".png") or nil
    CustomGLoader.OnGetTexutre2D(url, tex)
end

return M
