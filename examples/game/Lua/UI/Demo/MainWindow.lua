-- The demo's main window, driven by FUIController("Demo", "MainWindow", true): its children
-- whose names start with "_" are fields of this object once OnInit runs.
local MainWindow = {
    -- What the goods list shows, one item each.
    goods = { "Sword", "Shield", "Bow", "Helm", "Boots", "Ring", "Cloak" },
}
MainWindow.__index = MainWindow

function MainWindow.New(controller)
    return setmetatable({ controller = controller }, MainWindow)
end

function MainWindow:OnInit()
    self._title.text = "Rook demo"
    self._level.max = 100
    self._btnClose.onClick:Add(function() self.controller:Hide() end)
    -- The goods list: one button a good, titled by the item renderer; a click selects it.
    self._goods.itemRenderer = function(index, item) item.title = MainWindow.goods[index + 1] end
    self._goods.onClickItem:Add(function(item)
        Log.Info("demo ui: picked " .. item.title .. ", goods selected " .. self._goods.selectedIndex)
    end)
    self._goods.numItems = #MainWindow.goods
    Log.Info("demo ui: window ready, " .. self.controller.contentPane.numChildren .. " children")
end

function MainWindow:OnOpen(player)
    self._title.text = "Welcome, " .. tostring(player)
    self._goods:FireClickItem(self._goods:GetChildAt(1))
    self._level.value = 70
    self._avatar.url = "avatar://hero"
    local tex = self._avatar.texture
    Log.Info("demo ui: open for " .. tostring(player) .. ", avatar " ..
        (tex and (tex.width .. "x" .. tex.height) or "missing"))
end

function MainWindow:DoOpenAnim()
    self.controller.contentPane:GetController("state").selectedIndex = 1
    self.controller.contentPane:GetTransition("open"):Play()
end

function MainWindow:DoCloseAnim()
    self.controller.contentPane:GetTransition("close"):Play()
end

function MainWindow:OnClose()
    self.controller.contentPane:GetController("state").selectedIndex = 0
    Log.Info("demo ui: window closed")
end

return MainWindow
