-- The Lua class PictureIO and the functions GetPictureIO, LoadPicture and SavePicture, as far as
-- they need no writable folder (picture_round_trip.lua saves and loads back through one).
local check = require("support.assertions")
local P = vx.Picture

vx.LoadPlugins()
local io_ = vx.GetPictureIO()
check.contains(io_:GetSupportedExt(), "png")
check.equal(vx.GetPictureIO():GetSupportedExt(), io_:GetSupportedExt(), "the same registry")
io_ = nil
collectgarbage()
check.contains(vx.GetPictureIO():GetSupportedExt(), "png", "collection does not delete the registry")

local own = vx.PictureIO()
check.equal(own:GetSupportedExt(), "")
check.equal(own:Load(P(), "picture_io.lua"), false)
check.equal(own:Save(P(2, 2, P.RGB8), "never.png", "STB"), false)

local missing = vx.LoadPicture("no such picture.png")
check.equal({ missing:GetWidth(), missing:GetHeight(), missing:GetFormat() }, { 0, 0, P.InvalidFormat })
check.equal(vx.SavePicture(P(2, 2, P.RGB8), "never.png"), false, "no codec named")
check.equal(vx.SavePicture(nil, "never.png", "STB"), false, "no picture")

check.cases({
	{ function() return vx.GetPictureIO():Save(P(), "a.png") end,
		"Wrong arguments for overloaded function 'PictureIO_Save'\n  Possible C/C++ prototypes are:\n" ..
		"    vx::PictureIO::Save(vx::Picture const &,char const *,char const *,char const *)\n" ..
		"    vx::PictureIO::Save(vx::Picture const &,char const *,char const *)\n" },
	{ function() return vx.SavePicture(P()) end,
		"Wrong arguments for overloaded function 'SavePicture'\n  Possible C/C++ prototypes are:\n" ..
		"    SavePicture(vx::Picture *,char const *,char const *,char const *)\n" ..
		"    SavePicture(vx::Picture *,char const *,char const *)\n" ..
		"    SavePicture(vx::Picture *,char const *)\n" },
	{ function() return vx.PictureIO(1) end, "Error in vx::PictureIO::PictureIO expected 0..0 args, got 1" },
	{ function() return own:Load(vx.PictureAvgHash(), "a") end,
		"Error in PictureIO_Load (arg 2), expected 'vx::Picture *' got 'vx::PictureAvgHash *'" },
	{ function() return own:Load(P(), {}) end,
		"Error in vx::PictureIO::Load (arg 3), expected 'char const *' got 'table'" },
}, function(case) check.raises_exactly(case[2], case[1]) end)
