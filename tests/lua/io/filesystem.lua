-- The Lua class Filesystem and its module functions: whole files through prefixed and root
-- mounts on a real temporary folder and on memory files, mounting rules, and the errors of wrong
-- arguments. Only a filesystem made here is touched, except for the read-only module functions.
local check = require("support.assertions")

-- A fresh temporary folder, made through a driver and removed at the end.
local dir = os.tmpname()
os.remove(dir)
local fs = vx.Filesystem()
local host = vx.StdFileDriver()
check.equal(fs:Mount(host, "@host/"), true)
check.equal(fs:Mount(host, "@host/"), false) -- a prefix is mounted once
check.equal(fs:MkDir("@host/" .. dir), true)
do
	-- The mount keeps the driver alive after the script drops it.
	local sandbox = vx.StdFileDriver(dir, true)
	check.equal(fs:Mount(sandbox, "@t/"), true)
end
collectgarbage()
collectgarbage()

-- Whole files
check.equal(fs:StringToFile("@t/a.txt", "hello\0tail"), true)
check.equal(fs:FileToString("@t/a.txt"), "hello")
check.equal(fs:FileSize("@t/a.txt"), 5)
check.equal(fs:Exists("@t/a.txt"), true)
local ok, blob = fs:FileLoad("@t/a.txt")
check.equal({ ok, blob:GetDataSize(), blob:GetCursor(), blob:ReadByte() }, { true, 5, 0, "h" })
blob:SetCursor(1) -- saving takes the whole data, whatever the cursor
check.equal(fs:FileSave("@t/b.bin", blob), true)
check.equal(fs:FileToString("@t/b.bin"), "hello")
check.equal(fs:StringToFile("@t/number.txt", 12), true)
check.equal(fs:FileToString("@t/number.txt"), "12")
check.equal(fs:StringToFile("@t/empty.txt", nil), true)
ok, blob = fs:FileLoad("@t/empty.txt")
check.equal({ ok, blob:GetDataSize() }, { true, 0 })
ok, blob = fs:FileLoad("@t/missing")
check.equal({ ok, blob:GetDataSize() }, { false, 0 })
check.equal({ fs:FileSize("@t/missing"), fs:FileToString("@t/missing"), fs:Exists("@t/missing") }, { 0, "", false })
check.equal(fs:FileCopy("@t/b.bin", "@t/c.bin"), true)
check.equal(fs:FileMove("@t/c.bin", "@t/d.bin"), true)
check.equal({ fs:Exists("@t/c.bin"), fs:FileToString("@t/d.bin") }, { false, "hello" })

-- The sandbox holds: nothing leaves the temporary folder.
check.cases({
	{ name = "climbing", path = "@t/../escape.txt" },
	{ name = "climbing after cleaning", path = "@t/x/../../escape.txt" },
	{ name = "absolute", path = "@t//tmp/escape.txt" },
}, function(case)
	check.equal(fs:StringToFile(case.path, "no"), false)
	check.equal(fs:Exists(case.path), false)
	check.equal(fs:FileSave(case.path, vx.BinaryBlobFromByteArray({ 1 })), false)
	check.equal(fs:FileCopy("@t/a.txt", case.path), false)
	check.equal(fs:Delete(case.path), false)
	check.equal(fs:MkDir(case.path), false)
end)
local escaped = io.open(dir .. "/../escape.txt")
check.equal(escaped, nil)

-- Paths and prefixes
check.equal(fs:IsPrefixMounted("@t/x"), true)
check.equal(fs:IsPrefixMounted("@other/x"), false)
check.equal(fs:StripPrefix("@t/x/y"), "x/y")
check.equal(fs:StripPrefix("@other/x"), "@other/x")
check.equal(fs:MapToAbsolute("@t/a.txt"), dir .. "/a.txt")

for _, name in ipairs({ "a.txt", "b.bin", "d.bin", "number.txt", "empty.txt" }) do
	check.equal(fs:Delete("@t/" .. name), true, name)
end
os.remove(dir)

-- Unmounting: a path no prefix claims changes nothing; a claimed path or the driver removes it.
fs:Unmount("@nothing/x")
check.equal(fs:IsPrefixMounted("@t/x"), true)
fs:Unmount("@t/x")
check.equal(fs:IsPrefixMounted("@t/x"), false)
fs:Unmount(nil)
check.equal(fs:IsPrefixMounted("@host/x"), true)
fs:Unmount(host)
check.equal(fs:IsPrefixMounted("@host/x"), false)

-- Root drivers: memory files, mounted once.
local memory = vx.MemoryFileDriver()
check.equal(fs:Mount(memory), true)
check.equal(fs:Mount(memory), false) -- logs "Cannot mount IO system twice as root"
check.equal(fs:StringToFile("notes.txt", "abc"), true)
check.equal(fs:FileToString("notes.txt"), "abc")
check.equal(fs:Delete("notes.txt"), false) -- only through a prefixed mount
fs:UnmountAll()
check.equal(fs:Exists("notes.txt"), false)

-- A filesystem of its own sees nothing of the process's.
local fresh = vx.Filesystem()
check.equal({ fresh:Exists("@core/fonts/default.ttf"), fresh:FileToString("x") }, { false, "" })

-- Module functions
check.equal(vx.ModeRead, 0)
check.equal(vx.ModeWrite, 1)
check.equal({ vx.SeekStart, vx.SeekCurrent, vx.SeekEnd }, { 0, 1, 2 })
check.equal(type(vx.GetFilesystem()), "userdata")
check.equal(vx.GetExecutablePath():sub(-1), "/")
check.equal(type(vx.GetCurrentWorkingDirectory()), "string")
check.equal(vx.MountFileDriver(vx.MemoryFileDriver(), "@script-memory/"), nil)
check.equal(vx.GetFilesystem():IsPrefixMounted("@script-memory/x"), true)
local first = vx.MountInternalCoreResources()
check.equal(vx.MountInternalCoreResources(), false)
check.equal(vx.GetFilesystem():IsPrefixMounted("@core/fonts/default.ttf"), true)
check.equal(type(first), "boolean")

-- Errors
local mount = "Wrong arguments for overloaded function 'Filesystem_Mount'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::io::Filesystem::Mount(vx::io::Driver *,char const *)\n" ..
	"    vx::io::Filesystem::Mount(vx::io::Driver *)\n"
local unmount = "Wrong arguments for overloaded function 'Filesystem_Unmount'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::io::Filesystem::Unmount(char const *)\n" ..
	"    vx::io::Filesystem::Unmount(vx::io::Driver *)\n"
local mount_file_driver = "Wrong arguments for overloaded function 'MountFileDriver'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    MountFileDriver(vx::io::Driver *,char const *)\n" ..
	"    MountFileDriver(vx::io::Driver *)\n"
check.cases({
	{ mount, function() return fresh:Mount() end },
	{ unmount, function() return fresh:Unmount() end },
	{ unmount, function() return fresh:Unmount(1, 2) end },
	{ mount_file_driver, function() return vx.MountFileDriver() end },
	{ "Error in vx::io::Filesystem::Exists expected 2..2 args, got 1", function() return fresh:Exists() end },
	{ "Error in vx::io::Filesystem::FileCopy expected 3..3 args, got 2", function() return fresh:FileCopy("a") end },
	{ "Error in vx::io::Filesystem::UnmountAll expected 1..1 args, got 2", function() return fresh:UnmountAll(1) end },
	{ "Error in vx::io::Filesystem::Filesystem expected 0..0 args, got 1", function() return vx.Filesystem(1) end },
	{ "Error in GetFilesystem expected 0..0 args, got 1", function() return vx.GetFilesystem(1) end },
	{ "Error in UnmountFileDriver expected 1..1 args, got 0", function() return vx.UnmountFileDriver() end },
	{ "Error in vx::io::SetCurrentWorkingDirectory expected 1..1 args, got 0", function() return vx.SetCurrentWorkingDirectory() end },
	{ "Error in vx::io::Filesystem::Exists (arg 2), expected 'char const *' got 'table'", function() return fresh:Exists({}) end },
	{ "Error in vx::io::Filesystem::Exists (arg 1), expected 'vx::io::Filesystem const *' got 'number'", function() return fresh.Exists(1, "a") end },
	{ "Error in vx::io::Filesystem::FileSave (arg 3), expected 'vx::BinaryBlob const &' got 'nil'", function() return fresh:FileSave("a", nil) end },
	{ "Error in Filesystem_Mount (arg 2), expected 'vx::io::Driver *' got 'vx::BinaryBlob *'", function() return fresh:Mount(vx.BinaryBlob()) end },
	{ "Error in Filesystem_FileLoad (arg 1), expected 'vx::io::Filesystem *' got 'vx::BinaryBlob *'", function() return fresh.FileLoad(vx.BinaryBlob(), "a") end },
	{ "Error in vx::io::Filesystem::Unmount (arg 2), expected 'char const *' got 'table'", function() return fresh:Unmount({}) end },
}, function(case) check.raises_exactly(case[1], case[2]) end)
