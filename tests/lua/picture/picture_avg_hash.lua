-- The Lua class PictureAvgHash and the function ComputePictureAvgHash: alike pictures hash alike.
local check = require("support.assertions")
local P = vx.Picture

check.equal(vx.PictureAvgHash():IsEquivalent(vx.PictureAvgHash()), true, "two zero hashes")

local function gradient(shift)
	local p = P(16, 16, P.RGB8)
	for y = 0, 15 do for x = 0, 15 do p:PutPixelRGBA(x, y, x / 15, y / 15, shift) end end
	return p
end
local a, b = vx.ComputePictureAvgHash(gradient(0)), vx.ComputePictureAvgHash(gradient(0.01))
check.equal(a:IsEquivalent(b), true, "a slight tint keeps the hash")
local flipped = gradient(0)
flipped:Flip(true, true)
local c = vx.ComputePictureAvgHash(flipped)
check.equal(a:IsEquivalent(c), false)
check.equal(a:IsEquivalent(c, 64), true, "every bit may differ")
check.equal(a:IsEquivalent(c, 64.9), a:IsEquivalent(c, 64), "tolerance truncated")

check.cases({
	{ function() return a:IsEquivalent() end, "Wrong arguments for overloaded function 'PictureAvgHash_IsEquivalent'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    vx::PictureAvgHash::IsEquivalent(vx::PictureAvgHash const &,int) const\n" ..
		"    vx::PictureAvgHash::IsEquivalent(vx::PictureAvgHash const &) const\n" },
	{ function() return vx.ComputePictureAvgHash(nil) end,
		"Error in vx::ComputePictureAvgHash (arg 1), expected 'vx::Picture const &' got 'nil'" },
	{ function() return vx.PictureAvgHash(1) end,
		"Error in vx::PictureAvgHash::PictureAvgHash expected 0..0 args, got 1" },
	{ function() return a:IsEquivalent(P()) end,
		"Error in PictureAvgHash_IsEquivalent (arg 2), expected 'vx::PictureAvgHash *' got 'vx::Picture *'" },
}, function(case) check.raises_exactly(case[2], case[1]) end)
