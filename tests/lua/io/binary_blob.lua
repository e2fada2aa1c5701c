-- The Lua class BinaryBlob and the two byte-table functions: values written and read back at the
-- cursor and at offsets, runs of values as tables, growth, and the errors of wrong arguments.
local check = require("support.assertions")
local Blob = vx.BinaryBlob

-- Every single-value type written, then read back from the start.
check.cases({
	{ name = "Short", value = -12345 },
	{ name = "Int", value = -2000000000 },
	{ name = "UnsignedByte", value = 200 },
	{ name = "UnsignedShort", value = 65000 },
	{ name = "UnsignedInt", value = 4000000000 },
	{ name = "Float", value = 0.5 },
}, function(case)
	local b = Blob()
	b["Write" .. case.name](b, case.value)
	b["Write" .. case.name .. "At"](b, case.value, 10)
	check.equal(b:SetCursor(0), 1)
	check.equal(b["Read" .. case.name](b), case.value)
	check.equal(b["Read" .. case.name .. "At"](b, 10), case.value)
	check.equal(b:SetCursor(0), 1)
	local run = b["Read" .. case.name .. "s"](b, 1)
	check.equal(run, { case.value })
	local c = Blob()
	check.equal(c["Write" .. case.name .. "s"](c, { case.value, case.value }), true)
	check.equal(c:GetDataSize(), b:GetCursor() * 2)
end)

-- Values cut to their width and rounded to single precision.
check.cases({
	{ name = "Short", value = 65537.9, expected = 1 },
	{ name = "Int", value = -1.9, expected = -1 },
	{ name = "UnsignedByte", value = 513, expected = 1 },
	{ name = "UnsignedShort", value = 65536 + 7, expected = 7 },
	{ name = "Float", value = 0.1, expected = 0.10000000149011612 },
	{ name = "Int", value = "12", expected = 12 },
}, function(case)
	local b = Blob()
	b["Write" .. case.name](b, case.value)
	b:SetCursor(0)
	check.equal(b["Read" .. case.name](b), case.expected)
end)

-- Sizes and the cursor
local b = Blob()
b:WriteUnsignedShort(513)
check.equal({ b:GetDataSize(), b:GetCursor() }, { 2, 2 })
b:SetCursor(0)
check.equal({ b:ReadUnsignedByte(), b:ReadUnsignedByte() }, { 1, 2 })

-- Bytes cross as one-byte strings.
check.cases({
	{ value = "AB", byte = 0x41 }, { value = "", byte = 0 }, { value = 7, byte = 0x37 },
}, function(case)
	local blob = Blob()
	blob:WriteByte(case.value)
	check.equal(blob:ReadByteAt(0), string.char(case.byte))
end)
local ff = vx.BinaryBlobFromByteArray({ -1 })
ff:SetCursor(0)
check.equal(ff:ReadByte(), "\255")
check.equal(ff:ReadUnsignedByteAt(0), 255)
ff:SetCursor(0)
check.equal(ff:ReadBytes(1), { -1 })
ff:SetCursor(0)
check.equal(ff:ReadUnsignedBytes(1), { 255 })

-- A read of more values than the data holds gives those it holds; one of an empty blob makes
-- nothing, however large the count.
local eight = Blob()
eight:WriteInts({ 1, 2 })
eight:SetCursor(0)
check.equal(eight:ReadInts(3), { 1, 2 })
check.equal(eight:GetCursor(), 8)
check.equal(eight:ReadInts(4000000000), {})
check.equal(Blob():ReadFloats(4000000000), {})
check.equal(Blob():ReadBytes(4294967295), {})
eight:SetCursor(2)
check.equal(eight:ReadShorts(4000000000), { 0, 2, 0 })
check.equal(eight:GetCursor(), 8)
eight:ReadIntAt(100)
check.equal(eight:GetCursor(), 100)
check.equal(eight:SetCursor(16), 1)

-- Growth, commit, reset and free
local g = Blob()
check.equal(g:Grow(0), true)
check.equal({ g:GetDataSize(), g:GetCursor() }, { 0, 0 })
check.equal(g:WriteFloats({}), true)
check.equal(g:GetDataSize(), 0)
check.equal(g:Commit(5), true)
check.equal({ g:GetDataSize(), g:GetCursor() }, { 5, 5 })
g:Reset()
check.equal({ g:GetDataSize(), g:GetCursor() }, { 0, 0 })
g:WriteInt(9)
g:Free()
check.equal({ g:GetDataSize(), g:GetCursor() }, { 0, 0 })

-- Sizes past the 32-bit storage are refused without writing anywhere.
local big = Blob()
check.equal(big:SetCursor(2 ^ 32), 0)
check.equal(big:Grow(2 ^ 40), false)
check.equal(big:Commit(2 ^ 33), false)
check.equal(big:GetCursor(), 0)
big:ReadIntAt(2 ^ 32 - 2) -- a cursor beyond the storage: writes there must fail, not land outside
check.equal(big:WriteInts({ 1 }), false)
big:WriteInt(1)
check.equal(big:GetDataSize(), 0)
big:WriteUnsignedIntAt(5, 2 ^ 53)
check.equal(big:GetDataSize(), 0)

-- Copies and byte tables
local from = vx.BinaryBlobFromByteArray({ 1, 2, 3 })
check.equal({ from:GetDataSize(), from:GetCursor() }, { 3, 3 })
check.equal(from:ReadByte(), "\0") -- nothing read at the end: the value is left unset
check.equal(vx.BinaryBlobToByteArray(from), { 1, 2, 3 })
check.equal(vx.BinaryBlobToByteArray(vx.BinaryBlobFromByteArray({ 256, -1 })), { 0, -1 })
local copy = Blob(from)
check.equal({ copy:GetDataSize(), copy:GetCursor() }, { 3, 3 })
from:WriteByteAt("x", 0)
check.equal(vx.BinaryBlobToByteArray(copy), { 1, 2, 3 })

-- Errors
local blob = Blob()
local overload = "Wrong arguments for overloaded function 'new_BinaryBlob'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::BinaryBlob::BinaryBlob(vx::BinaryBlob const &)\n" ..
	"    vx::BinaryBlob::BinaryBlob()\n"
check.cases({
	{ message = overload, call = function() return Blob(1, 2) end },
	{ message = "Error in vx::BinaryBlob::BinaryBlob (arg 1), expected 'vx::BinaryBlob const &' got 'nil'",
	  call = function() return Blob(nil) end },
	{ message = "Error in vx::BinaryBlob::GetDataSize expected 1..1 args, got 0", call = function() return blob.GetDataSize() end },
	{ message = "Error in vx::BinaryBlob::ReadByte expected 1..1 args, got 2", call = function() return blob:ReadByte(1) end },
	{ message = "Error in vx::BinaryBlob::SetCursor expected 2..2 args, got 1", call = function() return blob:SetCursor() end },
	{ message = "Error in vx::BinaryBlob::WriteIntAt expected 3..3 args, got 2", call = function() return blob:WriteIntAt(1) end },
	{ message = "Error in vx::BinaryBlob::SetCursor (arg 2), expected 'size_t' got 'string'",
	  call = function() return blob:SetCursor("x") end },
	{ message = "Error in vx::BinaryBlob::ReadInts (arg 2), expected 'uint' got 'table'",
	  call = function() return blob:ReadInts({}) end },
	{ message = "Error in vx::BinaryBlob::WriteUnsignedByte (arg 2), expected 'uchar' got 'boolean'",
	  call = function() return blob:WriteUnsignedByte(true) end },
	{ message = "Error in vx::BinaryBlob::WriteByte (arg 2), expected 'char' got 'table'",
	  call = function() return blob:WriteByte({}) end },
	{ message = "Error in vx::BinaryBlob::GetCursor (arg 1), expected 'vx::BinaryBlob const *' got 'number'",
	  call = function() return blob.GetCursor(1) end },
	{ message = "Error in BinaryBlob_ReadInt (arg 1), expected 'vx::BinaryBlob *' got 'vx::Vector3 *'",
	  call = function() return blob.ReadInt(vx.Vector3()) end },
	{ message = "number must not be negative", call = function() return blob:ReadShorts(-1) end },
	{ message = "number must not be negative", call = function() return blob:SetCursor(-1) end },
	{ message = "number must not be negative", call = function() return blob:WriteUnsignedInt(-1) end },
	{ message = "number must not be negative", call = function() return blob:WriteIntAt(1, -1) end },
	{ message = "Expected a table of int, got number", call = function() return blob:WriteInts(5) end },
	{ message = "Expected a table of float, got string", call = function() return blob:WriteFloats("x") end },
	{ message = "Expected a table of char, got nil", call = function() return vx.BinaryBlobFromByteArray(nil) end },
	{ message = "Error in vx::BinaryBlobToByteArray (arg 1), expected 'vx::BinaryBlob const &' got 'nil'",
	  call = function() return vx.BinaryBlobToByteArray(nil) end },
	{ message = "Error in vx::BinaryBlobFromByteArray expected 1..1 args, got 0",
	  call = function() return vx.BinaryBlobFromByteArray() end },
}, function(case) check.raises_exactly(case.message, case.call) end)
