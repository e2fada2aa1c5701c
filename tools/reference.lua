-- Writes the reference of the module `vx` as Markdown pages, one per area, from the module itself:
-- its classes, their bases, constructors, methods, operators, attributes, statics and constants,
-- and the module's own functions, variables and constants. Prototypes are the binding's own texts:
-- those an overloaded function lists when no form takes the arguments given, and, for a function
-- of one form, the parameter texts its argument checks name. Each area's members are found by the
-- names its binding sources declare.
--
--   morvane tools/reference.lua ROOT OUT
--
-- ROOT is the source tree (its binding/ folder is read), OUT the folder the pages are written to.
-- tools/reference runs it over docs/reference/.

local root = assert(sys.argv[1], "usage: reference.lua ROOT OUT")
local out = assert(sys.argv[2], "usage: reference.lua ROOT OUT")

-- The areas in the order of the README's layout, each with the binding folders declaring its names.
local areas = {
	{ key = "foundation", title = "Foundation", about = "Logs, clocks and time, strings, signals, futures, bit flags, the task system and the system functions.", folders = { "foundation" } },
	{ key = "math", title = "Math", about = "Vectors, matrices, quaternions, colours, rectangles, boxes, noise and the math functions.", folders = { "math" } },
	{ key = "io", title = "Files", about = "Filesystems, file drivers and mounts, file handles, binary blobs and paths.", folders = { "io" } },
	{ key = "document", title = "Documents", about = "Readers and writers of XML, JSON and binary documents, and serialization.", folders = { "document" } },
	{ key = "reflection", title = "Reflection", about = "The type registry and reflected values.", folders = { "reflection" } },
	{ key = "script", title = "Script machines", about = "Script machines and their values.", folders = { "script" } },
	{ key = "window", title = "Windows", about = "Windows and their flags.", folders = { "window" } },
	{ key = "input", title = "Input", about = "The input system and its devices: keyboard, mouse, pads and joysticks.", folders = { "input" } },
	{ key = "picture", title = "Pictures", about = "Pictures, their codecs and the font engine.", folders = { "picture" } },
	{ key = "renderer", title = "Renderer", about = "The renderer and its asynchronous front: buffers, textures, shaders, render targets and states.", folders = { "renderer" } },
	{ key = "font", title = "Raster fonts", about = "Raster fonts drawn through the renderer.", folders = { "font" } },
	{ key = "imgui", title = "GUI and debugger", about = "The immediate-mode GUI and the debugger's window.", folders = { "imgui" } },
	{ key = "geometry", title = "Geometry", about = "Geometries, materials and iso-surfaces.", folders = { "geometry" } },
	{ key = "render_system", title = "Render system", about = "The render system: techniques, materials, surfaces, lights and frames.", folders = { "render_system" } },
	{ key = "mixer", title = "Sound", about = "The mixer, sounds, audio data and their codecs.", folders = { "mixer" } },
	{ key = "scene", title = "Scenes", about = "Scenes, nodes and components, scene scripts, physics, terrain and navigation.", folders = { "scene" } },
	{ key = "video", title = "Movies", about = "WebM movies and their frames.", folders = { "video" } },
	{ key = "plus", title = "Plus", about = "The Plus layer: a window, a frame loop, immediate 2D and 3D drawing, scenes and sound in a few calls.", folders = { "plus" } },
	{ key = "program", title = "Program", about = "Plug-ins and the frame renderer of the program.", folders = { "core", "." } },
}

-- Source files ----------------------------------------------------------------------------------

local function read_file(path)
	local file = io.open(path, "rb")
	if not file then return nil end
	local text = file:read("*a")
	file:close()
	return text
end

local function list_sources(folder)
	local names = {}
	local pipe = assert(io.popen("ls '" .. folder .. "'"))
	for name in pipe:lines() do
		if name:match("%.cpp$") or name:match("%.h$") then names[#names + 1] = name end
	end
	pipe:close()
	table.sort(names)
	return names
end

-- The Lua names each area declares: classes (by the second name of BoundAs), functions, variables
-- and constants of the module. A name declared by several areas belongs to the first.
local class_area, name_area, mentioned_area = {}, {}, {}
for _, area in ipairs(areas) do
	for _, folder in ipairs(area.folders) do
		local path = root .. "/binding/" .. folder
		for _, file in ipairs(list_sources(path)) do
			local text = assert(read_file(path .. "/" .. file))
			text = text:gsub("%s+", " ")
			for name in text:gmatch('BoundAs< ?[^,]+, ?"[^"]*", ?"([%w_]+)"') do
				class_area[name] = class_area[name] or area
			end
			for kind, name in text:gmatch('(%w*Function%w*)< ?"([%w_:]+)"') do
				name = name:match("([%w_]+)$")
				name_area[name] = name_area[name] or area
			end
			for name in text:gmatch('NamespaceVariable< ?"([%w_:]+)"') do
				name = name:match("([%w_]+)$")
				name_area[name] = name_area[name] or area
			end
			for name in text:gmatch('Constant< ?"([%w_]+)"') do
				name_area[name] = name_area[name] or area
			end
			for name in text:gmatch('"([%w_]+)"') do
				mentioned_area[name] = mentioned_area[name] or area
			end
		end
	end
end

-- Prototypes --------------------------------------------------------------------------------

-- A value no argument check takes: each check then names the parameter it wanted.
local refused = coroutine.create(function() end)
-- Values a check may take, tried in turn to pass on to the next parameter: a light userdata
-- passes the object checks without converting to any class, so no engine call is ever reached
-- through an object parameter.
local light = debug.getregistry().swig_runtime_data_type_pointer4
local passing = { light, 0, true, {} }

local function strip_position(message)
	message = tostring(message)
	return (message:gsub("^[^\n]-:%d+: ", ""))
end

local function spaced(params)
	return (params:gsub(",", ", "))
end

-- The parameter list of a prototype text ("vx::Foo::Set(float) const" gives "(float) const").
local function parameters_of(prototype)
	local params, tail = prototype:match("(%b())( ?c?o?n?s?t?)$")
	if not params then return "(?)" end
	return spaced(params) .. tail
end

local MANY = 40

-- The prototypes of a function, as parameter lists: the overload error's list, or the texts the
-- argument checks of a single form name. `method`: its first parameter is the object, which
-- prototypes do not list (a const object makes a const method). Nil when the function says
-- neither (a function written by hand).
local function prototypes_of(fn, method)
	local args = {}
	for i = 1, MANY do args[i] = refused end
	local ok, message = pcall(fn, unpack(args, 1, MANY))
	if ok then return nil end
	message = strip_position(message)
	if message:match("^Wrong arguments for overloaded function") then
		local list = {}
		for line in message:gmatch("\n    ([^\n]+)") do list[#list + 1] = parameters_of(line) end
		return list
	end
	local count = tonumber(message:match("^Error in .- expected (%d+)%.%.%d+ args, got %d+$"))
	if not count then return nil end
	local texts = {}
	for i = 1, count do args[i] = refused end
	local known = 0
	while known < count do
		ok, message = pcall(fn, unpack(args, 1, count))
		if ok then break end
		message = strip_position(message)
		local at, text = message:match("^Error in .- %(arg (%d+)%), expected '(.-)' got '[^']*'$")
		at = tonumber(at)
		if not at or texts[at] or at <= known then break end
		-- Arguments before it took the refused value: they take any value.
		for i = known + 1, at - 1 do texts[i] = "any" end
		texts[at] = text
		known = at
		if known == count then break end
		-- A value its check takes, found by the error moving on.
		local moved = false
		for _, value in ipairs(passing) do
			args[at] = value
			local ok2, next_message = pcall(fn, unpack(args, 1, count))
			local next_at = not ok2 and tonumber(strip_position(next_message):match("^Error in .- %(arg (%d+)%)"))
			if ok2 or not next_at or next_at > at then
				moved = true
				break
			end
		end
		if not moved then break end
	end
	for i = known + 1, count do texts[i] = texts[i] or "any" end
	local const = ""
	if method then
		const = texts[1] and texts[1]:match(" const %*$") and " const" or ""
		table.remove(texts, 1)
	end
	return { "(" .. table.concat(texts, ", ") .. ")" .. const }
end

-- The type text of a variable or attribute from its setter (`object`: the setter's first argument
-- is the object).
local function setter_type(setter, object)
	local list = setter and prototypes_of(setter, object)
	local params = list and list[1]
	return params and params:match("^%((.*)%)$")
end

-- The module ------------------------------------------------------------------------------------

local function sorted_keys(t, filter)
	local keys = {}
	for k, v in pairs(t or {}) do
		if type(k) == "string" and (not filter or filter(k, v)) then keys[#keys + 1] = k end
	end
	table.sort(keys)
	return keys
end

local function is_class(value)
	local mt = type(value) == "table" and getmetatable(value)
	return mt and rawget(mt, ".instance") ~= nil
end

local function format_constant(value)
	if type(value) == "string" then return string.format("%q", value) end
	if type(value) == "number" then
		if value == math.floor(value) and math.abs(value) < 2 ^ 53 then return string.format("%d", value) end
		return string.format("%.17g", value)
	end
	return tostring(value)
end

local function value_type(value)
	if type(value) == "userdata" then return swig_type(value) end
	return type(value)
end

-- The line of a variable (a static value of a class, or of the module): its type from its setter,
-- else from its value, read-only when it refuses writes.
local function variable_line(label, owner, name, setters)
	local setter = rawget(setters, name)
	local text = setter and setter_type(setter, false)
	local writable = text ~= nil
	if not text then
		local ok, value = pcall(function() return owner[name] end)
		text = ok and value_type(value) or "?"
	end
	return "- `" .. label .. "`: `" .. text .. "`" .. (writable and "" or " (read-only)")
end

-- The classes' entries of the page, and the names they take from the module's list.
local folded = {}

local function describe_class(name, class)
	local lines = {}
	local function add(line) lines[#lines + 1] = line end
	local static_mt = getmetatable(class)
	local instance = rawget(static_mt, ".instance")
	add("### " .. name)
	add("")
	local bases = rawget(instance, ".bases")
	local base_names = {}
	for _, base in ipairs(type(bases) == "table" and bases or {}) do
		local base_name = type(base) == "table" and rawget(base, ".type") or tostring(base)
		base_names[#base_names + 1] = "`" .. tostring(base_name) .. "`"
	end
	if #base_names > 0 then
		add("Bases: " .. table.concat(base_names, ", ") .. ".")
		add("")
	end

	local constructor = rawget(static_mt, "__call")
	if constructor then
		local list = prototypes_of(class, false) or { "(...)" }
		add("Constructors:")
		for _, params in ipairs(list) do add("- `" .. name .. params .. "`") end
		add("")
	end

	local fn, get, set = rawget(instance, ".fn") or {}, rawget(instance, ".get") or {}, rawget(instance, ".set") or {}
	local methods = sorted_keys(fn, function(k, v) return type(v) == "function" and not k:match("^__") end)
	if #methods > 0 then
		add("Methods:")
		for _, method in ipairs(methods) do
			local list = prototypes_of(fn[method], true) or { "(...)" }
			for _, params in ipairs(list) do add("- `" .. method .. params .. "`") end
		end
		add("")
	end

	local operators = sorted_keys(instance, function(k, v)
		return k:match("^__") and type(v) == "function" and k ~= "__gc" and k ~= "__index" and k ~= "__newindex"
	end)
	if #operators > 0 then
		add("Operators: " .. table.concat((function()
			local quoted = {}
			for i, op in ipairs(operators) do quoted[i] = "`" .. op .. "`" end
			return quoted
		end)(), ", ") .. ".")
		add("")
	end

	local attributes = sorted_keys(get)
	if #attributes > 0 then
		add("Attributes:")
		for _, attribute in ipairs(attributes) do
			local setter = rawget(set, attribute)
			local text = setter and setter_type(setter, true)
			add("- `" .. attribute .. "`" .. (text and ": `" .. text .. "`" or "") .. (setter and "" or " (read-only)"))
		end
		add("")
	end

	-- The static table: functions, values and constants.
	local static_fn = rawget(static_mt, ".fn") or {}
	local static_get = rawget(static_mt, ".get") or {}
	local static_set = rawget(static_mt, ".set") or {}
	local statics = {}
	for _, k in ipairs(sorted_keys(static_fn, function(_, v) return type(v) == "function" end)) do statics[k] = static_fn[k] end
	for _, k in ipairs(sorted_keys(class, function(_, v) return type(v) == "function" end)) do statics[k] = class[k] end
	local static_names = sorted_keys(statics)
	if #static_names > 0 then
		add("Static functions:")
		for _, static in ipairs(static_names) do
			local list = prototypes_of(statics[static], false) or { "(...)" }
			for _, params in ipairs(list) do add("- `" .. name .. "." .. static .. params .. "`") end
			folded[name .. "_" .. static] = true
		end
		add("")
	end
	local values = sorted_keys(static_get)
	if #values > 0 then
		add("Static values:")
		for _, value_name in ipairs(values) do
			add(variable_line(name .. "." .. value_name, class, value_name, static_set))
			folded[name .. "_" .. value_name] = true
		end
		add("")
	end
	local constants = sorted_keys(class, function(_, v) return type(v) == "number" or type(v) == "string" end)
	if #constants > 0 then
		add("Constants:")
		for _, constant in ipairs(constants) do
			add("- `" .. name .. "." .. constant .. "` = " .. format_constant(class[constant]))
			folded[name .. "_" .. constant] = true
		end
		add("")
	end
	return lines
end

-- Every class of the module, the module's functions, variables and constants, by area.
local pages = {}
for _, area in ipairs(areas) do pages[area.key] = { classes = {}, functions = {}, variables = {}, constants = {} } end
local other = { key = "other", title = "Other", about = "Names no area's binding sources declare.", folders = {} }
pages.other = { classes = {}, functions = {}, variables = {}, constants = {} }

local function area_of(name, is_class_name)
	local area = (is_class_name and class_area[name]) or name_area[name] or mentioned_area[name]
	if not area then
		-- A class's static reached as "<Class>_<name>".
		local class_name = name:match("^([%w]+)_")
		area = class_name and class_area[class_name]
	end
	return area or other
end

local module_mt = getmetatable(vx)
local class_lines = {}
local class_names = sorted_keys(vx, function(_, v) return is_class(v) end)
for _, name in ipairs(class_names) do
	local page = pages[area_of(name, true).key]
	page.classes[#page.classes + 1] = name
	class_lines[name] = describe_class(name, vx[name]) -- fills `folded` before the module's list is made
end

for _, name in ipairs(sorted_keys(vx, function(k, v) return not is_class(v) end)) do
	if not folded[name] then
		local value = vx[name]
		local page = pages[area_of(name, false).key]
		if type(value) == "function" then
			page.functions[#page.functions + 1] = name
		elseif type(value) == "number" or type(value) == "string" then
			page.constants[#page.constants + 1] = name
		end
	end
end
for _, name in ipairs(sorted_keys(module_mt and rawget(module_mt, ".get"))) do
	if not folded[name] then
		local page = pages[area_of(name, false).key]
		page.variables[#page.variables + 1] = name
	end
end

-- Pages -----------------------------------------------------------------------------------------

local function write(path, lines)
	local file = assert(io.open(path, "wb"))
	file:write(table.concat(lines, "\n"), "\n")
	file:close()
end

local function write_area(area, page)
	local lines = { "# " .. area.title, "", area.about, "",
		"Generated from the module by `tools/reference`; see [how to read it](README.md).", "" }
	local function add(line) lines[#lines + 1] = line end
	if #page.functions > 0 then
		add("## Functions")
		add("")
		for _, name in ipairs(page.functions) do
			local list = prototypes_of(vx[name], false) or { "(...)" }
			for _, params in ipairs(list) do add("- `vx." .. name .. params .. "`") end
		end
		add("")
	end
	if #page.variables > 0 then
		add("## Variables")
		add("")
		local setters = rawget(module_mt, ".set") or {}
		for _, name in ipairs(page.variables) do
			add(variable_line("vx." .. name, vx, name, setters))
		end
		add("")
	end
	if #page.constants > 0 then
		add("## Constants")
		add("")
		for _, name in ipairs(page.constants) do add("- `vx." .. name .. "` = " .. format_constant(vx[name])) end
		add("")
	end
	if #page.classes > 0 then
		add("## Classes")
		add("")
		for _, name in ipairs(page.classes) do
			for _, line in ipairs(class_lines[name]) do add(line) end
		end
	end
	while lines[#lines] == "" do lines[#lines] = nil end
	write(out .. "/" .. area.key .. ".md", lines)
end

local index = {
	"# Reference of the module `vx`",
	"",
	"Every class, method, attribute, function, variable and constant a script reaches through `vx`, by area.",
	"These pages are generated from the module itself by `tools/reference`, and `tools/test` fails when",
	"they differ from it; do not edit them by hand.",
	"",
	"## Reading a prototype",
	"",
	"Prototypes are written as the engine's interface spells its parameters, in C++ types:",
	"",
	"- `float`, `double`, `int`, `unsigned int` and the other numbers, and enumerations: a Lua number",
	"  (truncated toward zero for integers; unsigned ones refuse negative numbers).",
	"- `bool`: `true` or `false`, never a number.",
	"- `char const *`: a string (a number passes as its text); nil where the engine takes no text.",
	"- `vx::string`, `vx::string const &`: a string.",
	"- `vx::Foo *`: an object of class `Foo` (or of a class derived from it), or nil.",
	"- `vx::Foo const &`, `vx::Foo`: an object of class `Foo`; nil is refused.",
	"- `any`: a value the function checks itself when it reads it: often a table of numbers or an",
	"  object for a vector or a colour (`{ 1, 0, 0 }` or `vx.Color(1, 0, 0, 1)`), a table for an array.",
	"",
	"A method is called with a colon (`picture:GetWidth()`); a method marked `const` does not change its",
	"object. Constructors are called through the class table (`vx.Picture(64, 64, vx.Picture.RGBA8)`).",
	"A name listed with several prototypes takes any of them; the form is chosen by the number and the",
	"types of the arguments. A static function `Foo.Bar` is also reachable as `vx.Foo_Bar`, and a class",
	"constant `Foo.Baz` as `vx.Foo_Baz` where the module lists it. `(...)` marks a function whose",
	"arguments are read by the function itself.",
	"",
	"## Areas",
	"",
}
local listed = {}
for _, area in ipairs(areas) do listed[#listed + 1] = area end
if #pages.other.classes + #pages.other.functions + #pages.other.variables + #pages.other.constants > 0 then
	listed[#listed + 1] = other
end
for _, area in ipairs(listed) do
	write_area(area, pages[area.key])
	index[#index + 1] = "- [" .. area.title .. "](" .. area.key .. ".md): " .. area.about
end
write(out .. "/README.md", index)
print("reference written to " .. out)
