-- The Lua classes string and the engine containers: each is made empty, owned by Lua and freed on
-- collection; none takes constructor arguments.
local check = require("support.assertions")

local classes = {
	{ "string", "vx::string::string", "vx::string *" },
	{ "StringList", "vx::list< vx::string >::list", "vx::list< vx::string > *" },
	{ "StringVector", "vx::vector< vx::string >::vector", "vx::vector< vx::string > *" },
	{ "StringArray", "vx::array< vx::string >::array", "vx::array< vx::string > *" },
	{ "IntArray", "vx::array< int >::array", "vx::array< int > *" },
	{ "FloatArray", "vx::array< float >::array", "vx::array< float > *" },
	{ "ShortArray", "vx::array< short >::array", "vx::array< short > *" },
	{ "UByteArray", "vx::array< uchar >::array", "vx::array< uchar > *" },
	{ "UIntArray", "vx::array< uint >::array", "vx::array< uint > *" },
	{ "UShortArray", "vx::array< ushort >::array", "vx::array< ushort > *" },
}
check.cases(classes, function(case)
	local name, constructor, pointer_type = case[1], case[2], case[3]
	local made = vx[name]()
	check.equal(swig_type(made), pointer_type, name)
	check.raises_exactly("Error in " .. constructor .. " expected 0..0 args, got 1", vx[name], 3)
	made = nil
end)
collectgarbage()
print("string and the containers are bound")
