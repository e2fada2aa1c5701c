-- FreeType (with the libraries it brings: libpng, brotli) is loaded when the first font engine is
-- made: not at start, not for pictures, and after that fonts open and measure as before.
local check = require("support.assertions")
local loaded = require("support.mapped_libraries").has

check.equal(loaded("libfreetype"), false, "a script that measures no text runs without FreeType")
local picture = vx.Picture(4, 4, vx.Picture.RGBA8)
check.equal(picture:GetWidth(), 4, "picture width")
check.equal(loaded("libfreetype"), false, "a picture leaves FreeType out")

vx.MountInternalCoreResources()
local font = vx.FontEngine()
check.equal(loaded("libfreetype"), true, "a font engine loads FreeType")
check.equal(font:SetFont("@core/fonts/default.ttf"), true, "a font opens")
font:SetSize(16)
check.equal(font:GetGlyphInfo(65).advance.x > 0, true, "A advances")
check.equal(vx.FontEngine():GetGlyphInfo(65).advance.x > 0, true, "a second font engine measures")
print("FreeType loads on demand")
