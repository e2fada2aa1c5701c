-- The path helper functions: the engine's rules on texts, texts taken without a type check, and
-- the errors of wrong argument counts.
local check = require("support.assertions")

check.cases({
	{ "CleanPath", { "C:\\Data\\..\\file.txt" }, "c:/file.txt" },
	{ "CleanPath", { "a//b/./c/" }, "a/b/c" },
	{ "CleanPath", { "a/" }, "a/" },
	{ "CleanPath", { "../x" }, "../x" },
	{ "CleanPath", { "a/.." }, "" },
	{ "CleanPath", { 12 }, "12" },
	{ "CleanPath", { nil }, "" },
	{ "CleanPath", { {} }, "" },
	{ "FactorizePath", { "a/b/../../c" }, "c" },
	{ "FactorizePath", { "/a/../b" }, "/b" },
	{ "FactorizePath", { "/.." }, "/" }, -- the root stays: an absolute path never turns relative
	{ "GetFileExtension", { "dir/file.tar.gz" }, "gz" },
	{ "GetFileExtension", { "dir/file" }, "file" },
	{ "GetFileExtension", { "file" }, "file" },
	{ "GetFileExtension", { ".profile" }, ".profile" },
	{ "CutFileExtension", { "dir.old/file" }, "dir.old/file" },
	{ "CutFileExtension", { "a.b.c" }, "a.b" },
	{ "CutFileName", { "dir/file.txt" }, "dir/" },
	{ "CutFileName", { "file.txt" }, "file.txt" },
	{ "CutFileName", { "c:file" }, "c:" },
	{ "CutFilePath", { "dir/file.txt" }, "file.txt" },
	{ "CutFilePath", { "c:file" }, "c:file" },
	{ "GetFileName", { "dir/file.txt" }, "file" },
	{ "GetFilePath", { "dir/file.txt" }, "dir/" },
	{ "GetFilePath", { "file.txt" }, "file" },
	{ "SwapFileExtension", { "dir/file.txt", ".png" }, "dir/file.png" },
	{ "SwapFileExtension", { "dir/file.txt", "png" }, "dir/filepng" },
	{ "PathStartsWith", { "@core\\lua\\x.lua", "@core/lua" }, true },
	{ "PathStartsWith", { "a/bc", "a/b" }, true },
	{ "PathStartsWith", { "", "" }, true }, -- the engine: every text begins with the empty one
	{ "PathStartsWith", { "", "a" }, false },
	{ "StripFromPath", { "@core/lua/x.lua", "@core/" }, "lua/x.lua" },
	{ "StripFromPath", { "@core/lua/x.lua", "@core" }, "lua/x.lua" },
	{ "StripFromPath", { "x\\y", "z" }, "x\\y" },
	{ "BeautifyPath", { "my_file name" }, "My File Name" },
	{ "BeautifyPath", { "my_file name", false }, "My_File_Name" },
	{ "SanitizePath", { "a\\b/../c" }, "a\\b/../c" },
	{ "IsPathAbsolute", { "C:/x" }, true },
	{ "IsPathAbsolute", { "C:" }, false },
	{ "IsPathAbsolute", { "/usr" }, true }, -- on this host a leading "/" is absolute too
	{ "IsPathAbsolute", { "usr/x" }, false },
}, function(case)
	local name, args, expected = case[1], case[2], case[3]
	check.equal(vx[name](unpack(args, 1, table.maxn(args) > 0 and table.maxn(args) or 1)), expected, name)
end)

local beautify = "Wrong arguments for overloaded function 'BeautifyPath'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::io::BeautifyPath(vx::string const &,bool)\n" ..
	"    vx::io::BeautifyPath(vx::string const &)\n"
local cases = {
	{ message = beautify, call = function() return vx.BeautifyPath() end },
	{ message = beautify, call = function() return vx.BeautifyPath("a", true, 1) end },
	{ message = "Error in vx::io::BeautifyPath (arg 2), expected 'bool' got 'number'",
	  call = function() return vx.BeautifyPath("a", 1) end },
}
for _, name in ipairs({ "CleanPath", "FactorizePath", "SanitizePath", "CutFilePath", "CutFileName", "CutFileExtension",
	"GetFilePath", "GetFileName", "GetFileExtension", "IsPathAbsolute" }) do
	cases[#cases + 1] = { message = "Error in vx::io::" .. name .. " expected 1..1 args, got 2",
		call = function() return vx[name]("a", "b") end }
end
for _, name in ipairs({ "SwapFileExtension", "PathStartsWith", "StripFromPath" }) do
	cases[#cases + 1] = { message = "Error in vx::io::" .. name .. " expected 2..2 args, got 1",
		call = function() return vx[name]("a") end }
end
check.cases(cases, function(case) check.raises_exactly(case.message, case.call) end)
